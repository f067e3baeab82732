#pragma once

#include "ui/main/lifecycle/MainCreateHooks.h"

#include <memory>

class TfMain;

// The main window's location tree, as its creation step makes it: the tree
// with its view in the place of the scroll box "sbDirs", the location view
// that fills it and answers its events, the folder panel's commands, the
// files grid "sgFiles" filled from the view's rows, and the tree as the
// profiles see it (their ProfileFolders). The form frees it in its place.
std::unique_ptr<TMainOwned> MakeMainLocationView(TfMain& form);
