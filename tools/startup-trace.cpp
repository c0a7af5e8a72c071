// startup-trace PROGRAM [ARGUMENT...]
//
// Runs PROGRAM one instruction at a time, from its first instruction to its
// exit, with its standard output on /dev/null, and writes to standard output
// the address of every instruction it executes, once each, in the order in
// which they are first executed, as hexadecimal offsets into PROGRAM's
// image: the first instruction is the entry point, which gives the address
// the image was loaded at. Addresses outside the image (the vDSO's) are
// left out.
//
// A real run, stepped with ptrace(2): a run under an emulator such as
// valgrind has no vDSO and a CPU of the emulator's own, and would take
// other paths through the C library. Linux on x86_64 or aarch64 only; on
// other processors, and where the system refuses ptrace (a Yama scope of 3,
// a seccomp filter), it exits with 77 (skipped). Exits with 1 if it cannot
// trace otherwise or PROGRAM does not exit with 0, and with 2 on wrong usage.
#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

#if defined(__x86_64__)
std::uint64_t programCounter(const user_regs_struct& registers)
{
    return registers.rip;
}
#elif defined(__aarch64__)
std::uint64_t programCounter(const user_regs_struct& registers)
{
    return registers.pc;
}
#else
#define GUARDED_DEMO_NO_PROGRAM_COUNTER
#endif

// ptrace(2) is a C variadic function; this is its one call site.
long trace(__ptrace_request request, pid_t pid, void* address, void* data)
{
    return ptrace(request, pid, address, data); // NOLINT(cppcoreguidelines-pro-type-vararg)
}

// ptrace(2) takes a number, such as a signal, in the place of a pointer.
void* word(long value)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return reinterpret_cast<void*>(value);
}

// What the child exits with when it cannot become the traced program.
constexpr int ptraceRefused = 126;
constexpr int childFailed = 127;

[[noreturn]] void die(const std::string& what)
{
    std::perror(("startup-trace: " + what).c_str());
    std::exit(1); // NOLINT(concurrency-mt-unsafe): one thread
}

// The ELF header's entry point and the end of the highest loaded segment,
// both relative to the image's base.
struct Image {
    std::uint64_t entry = 0;
    std::uint64_t end = 0;
};

Image readImage(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): reading a file's raw header
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) || header.e_ident[EI_CLASS] != ELFCLASS64) {
        die(std::string("not a 64-bit ELF file: ") + path);
    }
    Image image{header.e_entry, 0};
    file.seekg(static_cast<std::streamoff>(header.e_phoff));
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): reading a file's raw header
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) {
            die(std::string("cannot read the program headers of ") + path);
        }
        if (segment.p_type == PT_LOAD && segment.p_vaddr + segment.p_memsz > image.end) {
            image.end = segment.p_vaddr + segment.p_memsz;
        }
    }
    return image;
}

#ifndef GUARDED_DEMO_NO_PROGRAM_COUNTER

// In the child: becomes the traced PROGRAM, with its standard output on
// /dev/null. Only async-signal-safe calls, and _exit: this is the copy of a
// process that has buffers and exit handlers of its own.
[[noreturn]] void becomeTraced(std::span<char*> command)
{
    const int null = open("/dev/null", O_WRONLY); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (null == -1 || dup2(null, STDOUT_FILENO) == -1 || close(null) == -1) {
        _exit(childFailed);
    }
    if (trace(PTRACE_TRACEME, 0, nullptr, nullptr) == -1) {
        _exit(ptraceRefused);
    }
    execv(command[0], command.data());
    _exit(childFailed);
}

// What stepping the child to its end found.
struct Trace {
    std::vector<std::uint64_t> order; // each address once, first executed first
    std::uint64_t first = 0;          // the address of the first instruction
    bool started = false;
    int status = 0; // the child's, as waitpid gives it
};

// Steps the child one instruction at a time from the stop after its exec
// (its first instruction) until it ends.
Trace stepToTheEnd(pid_t child)
{
    Trace result;
    std::unordered_set<std::uint64_t> seen;
    while (waitpid(child, &result.status, 0) == child && WIFSTOPPED(result.status)) {
        user_regs_struct registers{};
        iovec vector{&registers, sizeof registers};
        if (trace(PTRACE_GETREGSET, child, word(NT_PRSTATUS), &vector) == -1) {
            die("PTRACE_GETREGSET");
        }
        const std::uint64_t pc = programCounter(registers);
        if (!result.started) {
            result.first = pc;
            result.started = true;
        }
        if (seen.insert(pc).second) {
            result.order.push_back(pc);
        }
        // A signal the program receives is passed on; the trap of a step is not.
        const long signal = WSTOPSIG(result.status) == SIGTRAP ? 0 : WSTOPSIG(result.status);
        if (trace(PTRACE_SINGLESTEP, child, nullptr, word(signal)) == -1) {
            die("PTRACE_SINGLESTEP");
        }
    }
    return result;
}

#endif

} // namespace

int main(int argc, char** argv)
{
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2) {
        std::fputs("usage: startup-trace PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
#ifdef GUARDED_DEMO_NO_PROGRAM_COUNTER
    std::puts("skipped: startup-trace does not know this processor's program counter");
    return 77;
#else
    const Image image = readImage(args[1]);
    const pid_t child = fork();
    if (child == -1) {
        die("fork");
    }
    if (child == 0) {
        becomeTraced(args.subspan(1));
    }
    const Trace run = stepToTheEnd(child);
    if (!run.started) {
        if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == ptraceRefused) {
            std::puts("skipped: the system refuses ptrace here");
            return 77;
        }
        std::fputs("startup-trace: the program did not start\n", stderr);
        return 1;
    }
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        std::fputs("startup-trace: the traced program did not exit with 0\n", stderr);
        return 1;
    }
    // The first instruction is the entry point, which gives the load address.
    const std::uint64_t base = run.first - image.entry;
    std::cout << std::hex << std::showbase;
    for (const std::uint64_t pc : run.order) {
        if (pc >= base && pc - base < image.end) {
            std::cout << pc - base << '\n';
        }
    }
    return 0;
#endif
}
