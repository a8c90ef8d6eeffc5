/*
 * Turns a failure to open the line into advice the user can act on, as text loaded by id with the
 * names filled in. On POSIX systems a permission failure is explained from the group that owns the
 * device node, and from whether the user and this process belong to it. Elsewhere that advice is
 * empty. A network port name is checked by parsing it. Each kind of open error gets its own text,
 * worded either for a device server or for a Modbus TCP gateway.
 */
#include "comm/port_access.h"

#include "comm/text_arguments.h"
#include "platform/network_port.h"
#include "resources/string_ids.h"

#if defined(__unix__) || defined(__APPLE__)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#endif

namespace pondix {

#if defined(__unix__) || defined(__APPLE__)
namespace {

// Texts of the advice; %1, %2 ... are the user, the group and the device as each text names them.
constexpr int kAdviceUnknownGroup = 60001;
constexpr int kAdviceGroupId = 60002;
constexpr int kAdviceGroupLacksAccess = 60003;
constexpr int kAdviceLogInAgain = 60004;
constexpr int kAdviceJoinGroup = 60005;

// Without a password entry for the effective user, the advice names the literal text "$USER".
std::string UserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return "$USER";
}

// Group membership counts from the login on: a user added to the group since then is listed in
// the group database but not yet in the groups of this process.
bool ProcessHasGroup(gid_t gid) {
    if (getegid() == gid)
        return true;
    // The first call only counts the groups, and the second may return fewer, so the list is cut
    // to what it got. Any failure counts as not having the group.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    if (got <= 0)
        return false;
    groups.resize(static_cast<std::size_t>(got));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

bool GroupListsUser(const group& gr, const std::string& user) {
    // gr_mem ends with a null entry, and a null list means the group lists no members.
    for (char** member = gr.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (user == *member)
            return true;
    }
    return false;
}

} // namespace

// An empty name or a device that cannot be stat'ed gets a text naming only the device. A group
// with no name is given by its number. Past that, a process that already has the group means the
// group itself lacks access. A user listed in the group but missing from this process must log in
// again, and anyone else must join the group.
std::string PortPermissionAdvice(const std::string& device) {
    struct stat node {};
    if (device.empty() || stat(device.c_str(), &node) != 0)
        return LoadStringWith(kAdviceUnknownGroup, {device});
    const group* gr = getgrgid(node.st_gid);
    if (gr == nullptr || gr->gr_name == nullptr)
        return LoadStringWith(kAdviceGroupId, {std::to_string(node.st_gid), device});
    const std::string groupName = gr->gr_name;
    const std::string user = UserName();
    if (ProcessHasGroup(node.st_gid))
        return LoadStringWith(kAdviceGroupLacksAccess, {groupName, device});
    if (GroupListsUser(*gr, user))
        return LoadStringWith(kAdviceLogInAgain, {user, groupName, device});
    return LoadStringWith(kAdviceJoinGroup, {user, groupName, device});
}
#else
std::string PortPermissionAdvice(const std::string&) {
    return {};
}
#endif

std::string NetworkPortNameProblem(const std::string& name) {
    // A name that is not a network name, or one that parses, has no problem to report.
    if (!IsNetworkPortName(name) || ParseNetworkPort(name))
        return {};
    return LoadStringWith(
        IsModbusTcpPortName(name) ? str::kBadModbusTcpPortName : str::kBadNetworkPortName, {name});
}

std::string NetworkPortAdvice(const std::string& name, OpenError error,
                              const std::string& systemReason) {
    const std::optional<NetworkPort> server = ParseNetworkPort(name);
    // An unparsable name gets the same text as NetworkPortNameProblem.
    if (!server)
        return NetworkPortNameProblem(name);
    const std::string port = std::to_string(server->port);
    const bool gateway = server->modbusTcp;
    switch (error) {
    case OpenError::Refused:
        return LoadStringWith(gateway ? str::kGatewayRefused : str::kNetworkPortRefused,
                              {server->host, port});
    case OpenError::NoAnswer:
        return LoadStringWith(gateway ? str::kGatewayNoAnswer : str::kNetworkPortNoAnswer,
                              {server->host, port});
    // NotFound names only the host. Any other error, including ones not listed here, adds the
    // system's reason.
    case OpenError::NotFound:
        return LoadStringWith(gateway ? str::kGatewayHostUnknown : str::kNetworkHostUnknown,
                              {server->host});
    default:
        return LoadStringWith(gateway ? str::kGatewayUnreachable : str::kNetworkPortUnreachable,
                              {server->host, port, systemReason});
    }
}

} // namespace pondix
