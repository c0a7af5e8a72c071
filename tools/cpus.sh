# shellcheck shell=bash
# Sourced by tools/startup-order.sh and tests/startup-faults.sh: the kinds
# of CPU that the start-up order is traced on and checked on.
#
# glibc picks the variant of each string function (memcpy, strlen ...) by
# the CPU it runs on, so a program runs other functions on another CPU. A
# machine can stand in for a lesser CPU: glibc.cpu.hwcaps turns features
# off, in a static program too, and the variants chosen are the lesser
# CPU's. These are the x86-64 levels (psABI x86-64-v3, -v2 and the
# baseline), each turning off the features its level lacks, so that glibc
# picks evex, avx2, sse4/ssse3 and sse2 variants in turn. The features of
# Intel's RTM, and the maker-specific code that reads the CPU's caches,
# cannot be stood in for: features can be turned off, not on.

v3=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD
v2=$v3,-AVX2,-AVX,-AVX_Fast_Unaligned_Load,-FMA,-BMI1,-BMI2,-LZCNT,-MOVBE
v1=$v2,-SSSE3,-SSE4_1,-SSE4_2,-POPCNT,-ERMS,-FSRM

# cpus: one line "NAME TUNABLES" for each kind of CPU this machine can be,
# itself first (TUNABLES empty: GLIBC_TUNABLES is left unset).
cpus() {
    echo "native"
    if [[ $(uname -m) == x86_64 ]]; then
        echo "x86-64-v3 glibc.cpu.hwcaps=$v3"
        echo "x86-64-v2 glibc.cpu.hwcaps=$v2"
        echo "x86-64 glibc.cpu.hwcaps=$v1"
    fi
}

# as_cpu TUNABLES COMMAND...: runs COMMAND as glibc on that kind of CPU
# sees it.
as_cpu() {
    local tunables=$1
    shift
    if [[ -n $tunables ]]; then
        GLIBC_TUNABLES=$tunables "$@"
    else
        env -u GLIBC_TUNABLES "$@"
    fi
}
