#pragma once

#include "../ProductIdentity.h"

// The product's identity for the per-user folders, and the window-sizing
// constants. Every owner keeps its own copy; copies are never shared or
// changed.
struct AppInfo : ProductIdentity
{
    float defaultHeightFraction = 0.7f;
    float aspectRatio = 1.85f;
    float menuBarHeightFraction = 0.09f;
    float minWidth = 500.0f;
    float maxWidth = 1600.0f;
};
