#pragma once

// Sets what Qt WebEngine needs from the application object, before that object exists, without
// loading Qt WebEngine: its libraries load with the first web view.
void prepareWebEngine();
