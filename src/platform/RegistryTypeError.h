#pragma once

#include "platform/RegistryError.h"

// A value read as another type than it holds: the settings file was damaged
// (or edited by hand), not merely written by an older version that lacks the
// value. Caught as any RegistryError where the difference does not matter.
class RegistryTypeError : public RegistryError {
public:
    using RegistryError::RegistryError;
};
