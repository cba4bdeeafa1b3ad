#pragma once

// Qt Quick Controls in the Material style (the root view makes it dark) and the theme's font.
// Call before the first view loads.
void installAppStyle();
