#pragma once
// The unit of drop-shadow offsets and effect margins: the word-art line height of the one-character text
// "A" in a new word-art object, measured on the main view's measuring context. Offsets are scaled by
// |frame height| / (10 x unit). Never 0: where the height cannot be measured a fixed fallback is used.

float GetShadowUnit();
