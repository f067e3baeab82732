#pragma once

namespace zt::test {

// True when an SMB server answers on the loopback address (port 445). The
// network tests only ever ask that address, and what they expect depends on
// whether a server is there.
bool loopbackSmbServerListens();

} // namespace zt::test
