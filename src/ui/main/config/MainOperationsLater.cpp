#include "ui/main/Main.h"

// The tab captions come with the tips and visual states: until those join,
// they stay as they are.

void TfMain::SetConfigTabCaptions()
{
}
