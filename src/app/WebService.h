#pragma once

// Connects the main window to the web client (gHttpRequest): the new-version
// check, the install statistics, the crash reports and the proxy dialog.
// Called once before the window is made; while there is no client (before
// the start-up made it, after the shutdown freed it) nothing is sent.
void ConnectMainWebService();
