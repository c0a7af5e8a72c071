/* spawn PAIRS PROGRAM BASELINE

   Measures the start-up of PROGRAM against BASELINE: runs the two in turn,
   PAIRS times each, and prints the median over the pairs of the ratio of
   their wall times, then each one's median wall time in microseconds and
   median minor page faults:

       ratio 1.123 program 301.2 baseline 268.1 faults 38 26

   Every run has standard input and output on /dev/null. The spawner pins
   itself, and so its children, to the one CPU it starts on, and spawns with
   posix_spawn, so that neither a migration nor the cost of copying a shell
   lands in the times; within a pair the order alternates, so that neither
   program always runs on a cache the other has just warmed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct run {
    double micros;
    long faults;
};

static struct run run_once(const char* path, posix_spawn_file_actions_t* actions)
{
    char* argv[] = {(char*)path, NULL};
    struct timespec start;
    struct timespec end;
    struct rusage usage;
    pid_t pid;
    int status;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, path, actions, NULL, argv, environ) != 0) {
        perror(path);
        exit(1);
    }
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: did not exit with status 0\n", path);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    return (struct run){(double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3,
                        usage.ru_minflt};
}

static int compare_doubles(const void* a, const void* b)
{
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, long count)
{
    qsort(values, (size_t)count, sizeof *values, compare_doubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv)
{
    if (argc != 4 || atol(argv[1]) < 1) {
        fprintf(stderr, "usage: spawn PAIRS PROGRAM BASELINE\n");
        return 2;
    }
    const long pairs = atol(argv[1]);

    const int cpu = sched_getcpu();
    if (cpu < 0) {
        perror("sched_getcpu");
        return 1;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET((size_t)cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        perror("sched_setaffinity");
        return 1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    double* ratios = malloc((size_t)pairs * sizeof *ratios);
    double* times[2] = {malloc((size_t)pairs * sizeof(double)), malloc((size_t)pairs * sizeof(double))};
    double* faults[2] = {malloc((size_t)pairs * sizeof(double)), malloc((size_t)pairs * sizeof(double))};
    if (!ratios || !times[0] || !times[1] || !faults[0] || !faults[1]) {
        perror("malloc");
        return 1;
    }

    for (long i = 0; i < pairs; ++i) {
        struct run runs[2];
        const int first = (int)(i % 2);
        runs[first] = run_once(argv[2 + first], &actions);
        runs[1 - first] = run_once(argv[3 - first], &actions);
        for (int k = 0; k < 2; ++k) {
            times[k][i] = runs[k].micros;
            faults[k][i] = (double)runs[k].faults;
        }
        ratios[i] = runs[0].micros / runs[1].micros;
    }

    printf("ratio %.3f program %.1f baseline %.1f faults %.0f %.0f\n", median(ratios, pairs), median(times[0], pairs),
           median(times[1], pairs), median(faults[0], pairs), median(faults[1], pairs));
    return 0;
}
