#include "tests/support/OwnNetwork.h"

#include "platform/Descriptor.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

bool WriteTo(const char* path, const std::string& text)
{
    const TDescriptor file(open(path, O_WRONLY | O_CLOEXEC));
    return file && WriteAll(file, text);
}

/// A new network namespace has its loopback device, but down.
bool BringUpLoopback()
{
    const TDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq device = {};
    std::strncpy(device.ifr_name, "lo", sizeof device.ifr_name - 1);
    if (!socket || ioctl(socket.Get(), SIOCGIFFLAGS, &device) != 0)
        return false;
    device.ifr_flags = static_cast<short>(device.ifr_flags | IFF_UP);
    return ioctl(socket.Get(), SIOCSIFFLAGS, &device) == 0;
}

bool EnterAsRoot()
{
    const TDescriptor machines(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC));
    if (!machines || unshare(CLONE_NEWNET) != 0)
        return false;
    if (BringUpLoopback())
        return true;
    // Better the machine's network than one without a loopback device.
    setns(machines.Get(), CLONE_NEWNET);
    return false;
}

/// The privileges that the new user namespace brings would let the tests past the permissions of their own files.
bool DropPrivileges()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> none = {};
    return syscall(SYS_capset, &header, none.data()) == 0;
}

/// A user namespace cannot be left again, so this is tried in a child first.
bool EnterAsUser()
{
    const std::string user = std::to_string(geteuid());
    const std::string group = std::to_string(getegid());
    return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 && WriteTo("/proc/self/setgroups", "deny") &&
           WriteTo("/proc/self/uid_map", user + ' ' + user + " 1") &&
           WriteTo("/proc/self/gid_map", group + ' ' + group + " 1") && BringUpLoopback() && DropPrivileges();
}

bool ChildCanEnterAsUser()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(EnterAsUser() ? EXIT_SUCCESS : EXIT_FAILURE);
    int status = 0;
    return child > 0 && TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == EXIT_SUCCESS;
}

bool Entered = false;

bool Enter()
{
    if (geteuid() == 0)
        return EnterAsRoot();
    if (!ChildCanEnterAsUser())
        return false;
    if (!EnterAsUser()) {
        // Halfway in, the process may have lost its ids; no test could be trusted then.
        std::fputs("cannot enter the network namespace that a child could enter\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
    return true;
}

} // namespace

bool UseOwnNetwork()
{
    Entered = Enter();
    return Entered;
}

bool HasOwnNetwork()
{
    return Entered;
}
