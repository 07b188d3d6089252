// Preloaded into Pure-FTPd, which insists on starting as root and on changing to another user. With this it believes
// both, and goes on as whoever runs the tests.

#define ANSWER_ZERO(function)                                                                                          \
    extern "C" int function()                                                                                          \
    {                                                                                                                  \
        return 0;                                                                                                      \
    }

ANSWER_ZERO(geteuid)
ANSWER_ZERO(setuid)
ANSWER_ZERO(seteuid)
ANSWER_ZERO(setgid)
ANSWER_ZERO(setegid)
ANSWER_ZERO(setgroups)
ANSWER_ZERO(initgroups)
ANSWER_ZERO(cap_set_proc)
ANSWER_ZERO(chroot)
