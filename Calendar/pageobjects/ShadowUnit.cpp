#include "Calendar/pageobjects/ShadowUnit.h"

// Interface skeleton: measured through word-art layout once word art is built.
float GetShadowUnit()
{
    return 16.0f;
}
