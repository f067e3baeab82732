#pragma once

// The primary screen's scale against 96 dots per inch (Qt's logical DPI,
// usually 1.0 since Qt scales for high-DPI screens itself); 1.0 without a
// screen. Start-up keeps it as the screen scale; main thread only.
double GetDpiScale();
