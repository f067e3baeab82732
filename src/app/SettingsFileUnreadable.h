#pragma once

namespace platform {
class RegistryStore;
}

// A settings file that is there but cannot be read (not this user's to read,
// an I/O error, no regular file, a symbolic link whose target is away) holds
// the user's settings all the same: a start from defaults would save them
// over it, and a fresh-install test on an empty store would clear the
// working folder. So the start ends on it, before either, in words.

// Loads the store; true when its file cannot be read, and the user has been
// told so, with the file and the reason, as the start's error (a run nobody
// watches says it in its one line on standard error).
bool SettingsFileEndsTheStart(platform::RegistryStore& store);
