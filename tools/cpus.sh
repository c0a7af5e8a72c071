# shellcheck shell=bash
# Sourced by tools/startup-order.sh and tests/startup-faults.sh: the kinds
# of CPU that the build traces the start-up order as, and that the test
# checks it on.
#
# glibc picks the variant of each string function (memcpy, strlen ...) by
# the CPU it runs on, so a program runs other functions on another CPU. A
# tunable in GLIBC_TUNABLES makes glibc stand in for another kind of CPU,
# in a static program too; the kinds are fixed, so that what the build
# traces does not depend on the machine it runs on (the build does not
# trace as the machine's own CPU).
#
# x86_64: the x86-64 levels (psABI x86-64-v3, -v2 and the baseline), with
# glibc.cpu.hwcaps turning off the features each level lacks, so that glibc
# picks avx2, sse4/ssse3 and sse2 variants in turn. Intel's RTM is off in
# each, so that a CPU with it does not pick the _rtm variants. Features can
# be turned off, not on: a CPU with less than a level runs the lesser
# variants as that level.
#
# aarch64: glibc has no tunable that turns a feature off there; it
# documents glibc.cpu.name, which makes it take the CPU for the one named
# (generic, falkor, thunderxt88, thunderx2t99, ares, emag, kunpeng, a64fx),
# and picks the variants for it. Whether SVE or MOPS variants run is set by
# the CPU itself and cannot be stood in for.
#
# The variants that no kind runs are placed beside those that one does by
# tools/startup-order.sh, from the program's symbol table.

v3=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-RTM
v2=$v3,-AVX2,-AVX,-AVX_Fast_Unaligned_Load,-FMA,-BMI1,-BMI2,-LZCNT,-MOVBE
v1=$v2,-SSSE3,-SSE4_1,-SSE4_2,-POPCNT,-ERMS,-FSRM

# cpus: one line "NAME TUNABLES" for each fixed kind of CPU that this
# processor can stand in for.
cpus() {
    local name
    case $(uname -m) in
    x86_64)
        echo "x86-64-v3 glibc.cpu.hwcaps=$v3"
        echo "x86-64-v2 glibc.cpu.hwcaps=$v2"
        echo "x86-64 glibc.cpu.hwcaps=$v1"
        ;;
    aarch64)
        for name in generic falkor thunderxt88 thunderx2t99 ares emag kunpeng a64fx; do
            echo "$name glibc.cpu.name=$name"
        done
        ;;
    esac
}

# as_cpu TUNABLES COMMAND...: runs COMMAND as glibc on that kind of CPU
# sees it, with TUNABLES empty as this machine's own CPU.
as_cpu() {
    local tunables=$1
    shift
    if [[ -n $tunables ]]; then
        GLIBC_TUNABLES=$tunables "$@"
    else
        env -u GLIBC_TUNABLES "$@"
    fi
}
