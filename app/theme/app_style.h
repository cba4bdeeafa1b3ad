#pragma once

// Qt Quick Controls in the Material style, dark with the theme's colours, labels as written and
// the theme's font. Call before the first view loads.
void installAppStyle();
