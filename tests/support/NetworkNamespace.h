#pragma once

// A network of the test's own: the test executable runs again inside new
// network and mount namespaces, where the test builds a veth pair, a subnet
// with listeners, refusing and silent addresses, and a hosts file of its own
// for the reverse names. Nothing reaches the machine's real network.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zt::test {

// The addresses of the test's subnet 10.77.0.0/24 on the veth end "zta0".
inline const QByteArray kNamespaceOwnAddress = "10.77.0.1";   // refuses: nobody listens
inline const QByteArray kNamespaceNamedHost = "10.77.0.5";    // listens, named "alpha.home"
inline const QByteArray kNamespaceNumericHost = "10.77.0.6";  // listens, has no name
inline const QByteArray kNamespaceOtherHost = "10.77.0.7";    // listens, named "beta"
inline const QByteArray kNamespaceSilentHost = "10.77.0.9";   // nobody answers
inline constexpr int kNamespacePort = 445;

// True inside the re-run executable.
bool insideNetworkNamespace();

// Runs this executable again with `arguments` in a child inside namespaces
// of its own and answers its exit code; -2 when the kernel refuses the
// namespaces.
int runInNetworkNamespace(const QStringList& arguments);

// Inside: builds the network, the listeners and the hosts file once;
// false (with the reason on standard error) when it could not.
bool setUpNamespaceNetwork();

} // namespace zt::test
