// Test peers on their own addresses on this machine: two network namespaces joined by a veth
// pair (the test's own stack in one, the peer in the other), and a child process with line-based
// stdin/stdout. Needs root; callers skip when Create() fails.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Expected order of calls: Create, EnterA, any number of InB, Leave. Namespace and interface names
// carry the process id, so two test processes running at once do not collide on them.
class NetnsLink {
public:
    NetnsLink()
    {
        const int id = static_cast<int>(getpid() % 200) + 20;
        tag_ = std::to_string(getpid());
        a_ = "rtpm-a-" + tag_;
        b_ = "rtpm-b-" + tag_;
        subnet_ = "10.199." + std::to_string(id) + ".";
    }
    ~NetnsLink()
    {
        // The thread leaves namespace A before the names are deleted. Error output is dropped
        // below because Create() may have stopped before either namespace existed.
        Leave();
        Run("ip netns del " + a_ + " 2>/dev/null");
        Run("ip netns del " + b_ + " 2>/dev/null");
    }
    // A copy would delete the same namespaces and close the same descriptor a second time.
    NetnsLink(const NetnsLink&) = delete;
    NetnsLink& operator=(const NetnsLink&) = delete;

    bool Create()
    {
        if (geteuid() != 0) {
            return false;
        }
        // Linux allows 15 characters in an interface name. Two letters and the process id stay
        // below that, where the longer namespace prefix might not.
        const std::string va = "va" + tag_;
        const std::string vb = "vb" + tag_;
        // The chain stops at the first command that fails, and its order matters: the pair is made
        // in the current namespace, each end is moved, then addressed, then brought up. A new
        // namespace starts with its loopback down, hence the two "lo up" steps.
        return Run("ip netns add " + a_) && Run("ip netns add " + b_) &&
               Run("ip link add " + va + " type veth peer name " + vb) &&
               Run("ip link set " + va + " netns " + a_) && Run("ip link set " + vb + " netns " + b_) &&
               Run("ip -n " + a_ + " addr add " + AddressA() + "/24 dev " + va) &&
               Run("ip -n " + b_ + " addr add " + AddressB() + "/24 dev " + vb) &&
               Run("ip -n " + a_ + " link set lo up") && Run("ip -n " + b_ + " link set lo up") &&
               Run("ip -n " + a_ + " link set " + va + " up") &&
               Run("ip -n " + b_ + " link set " + vb + " up");
    }

    // Moves the calling thread into namespace A; threads it starts afterwards stay there.
    bool EnterA()
    {
        // Namespaces belong to threads, so this opens thread-self; /proc/self would show the main
        // thread's. It is saved before the move because Leave() has no other way back.
        saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        return saved_ >= 0 && Join(a_);
    }

    // Runs `make` with the calling thread in namespace B, then returns it to A: a socket made
    // there stays in B. Call after EnterA.
    template <typename Make>
    auto InB(Make make)
    {
        Join(b_);
        // The result is held in a local so that the thread is back in A before the caller gets it.
        auto made = make();
        Join(a_);
        return made;
    }

    void Leave()
    {
        // -1 means not entered or already left, so TearDown and the destructor may both call this.
        if (saved_ >= 0) {
            setns(saved_, CLONE_NEWNET);
            close(saved_);
            saved_ = -1;
        }
    }

    std::string AddressA() const { return subnet_ + "1"; }
    std::string AddressB() const { return subnet_ + "2"; }
    uint8_t LastByteB() const { return 2; }
    std::vector<uint8_t> BytesB() const
    {
        std::vector<uint8_t> out;
        unsigned a, b, c, d;
        std::sscanf(AddressB().c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
        return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                static_cast<uint8_t>(d)};
    }
    const std::string& NameB() const { return b_; }

private:
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    static bool Join(const std::string& name)
    {
        // "ip netns add" leaves a handle for each namespace under this directory. The descriptor
        // is needed for setns alone and can be closed straight after; the thread stays a member
        // without it.
        const int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return ok;
    }

    std::string tag_, a_, b_, subnet_;
    // Descriptor of the namespace the thread came from, owned by this object from EnterA to Leave.
    int saved_ = -1;
};

// A child process with a pipe to its stdin and one from its stdout.
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
    {
        signal(SIGPIPE, SIG_IGN);  // a peer that has gone must not end the test
        int in[2];
        int out[2];
        // Close-on-exec keeps these ends out of other child processes. A second peer holding the
        // write end of this one's stdin would keep it from ever seeing end of file. dup2 clears
        // the flag on descriptors 0 and 1.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (const std::string& e : env) {
                // putenv keeps the pointer, not a copy; the strings last until execvp replaces the
                // process.
                putenv(const_cast<char*>(e.c_str()));
            }
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // Reached when the exec failed. _exit skips the exit handlers and stdio buffers
            // inherited from the test process.
            _exit(127);
        }
        // The parent drops the child's ends. With out[1] still open here, read() would not report
        // end of file after the child had gone.
        close(in[0]);
        close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
    }
    ~PeerProcess()
    {
        // Closing stdin is the request to finish. The child then has about 2 seconds, 100 polls of
        // 20 ms, before it is killed.
        if (to_child_ >= 0) {
            close(to_child_);
        }
        if (pid_ > 0) {
            for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
                usleep(20000);
            }
            // If the loop has already collected the child, this call returns -1 rather than 0, so
            // a reused process id is not signalled.
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (from_child_ >= 0) {
            close(from_child_);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Tells that fork succeeded. It does not follow the child afterwards; a program that could not
    // be executed shows up as a WaitFor that returns nothing.
    bool Running() const { return pid_ > 0; }

    void Say(const std::string& line) const
    {
        const std::string text = line + "\n";
        (void)!write(to_child_, text.data(), text.size());
    }

    // The next line that starts with `prefix`, within the time given.
    std::optional<std::string> WaitFor(const std::string& prefix, int timeout_ms = 5000)
    {
        // One deadline covers the whole call, so a peer that keeps printing other lines cannot
        // extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                // A line that does not match has already been taken out of the buffer and is lost,
                // so callers wait for lines in the order the peer prints them.
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd p{from_child_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = read(from_child_, chunk, sizeof chunk);
            // 0 is end of file: the child has closed its stdout, and no further line can come.
            if (n <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    // Bytes read beyond the last line handed out. They stay for the next call, since one read may
    // bring several lines or half of one.
    std::string buffer_;
};
