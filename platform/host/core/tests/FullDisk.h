// Tests of writes that fail as on a full disk: while a FullDisk lives, no file of this
// process may grow beyond a few bytes (a file-size limit, its signal ignored), so writes fail
// with "File too large".
#pragma once

#include <csignal>
#include <sys/resource.h>

class FullDisk {
public:
    FullDisk()
    {
        m_held = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = 4;
        m_held = m_held && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk()
    {
        if (m_held) setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Whether the limit is in place.
    bool Held() const { return m_held; }

private:
    struct rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_held = false;
};
