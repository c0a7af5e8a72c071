# Run by gdb from startup-order.sh: steps the program one instruction at a
# time from its first instruction to its exit, and writes the address of
# every instruction it executes, once each, in the order first executed, to
# the file named by the convenience variable $out.
import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("starti > /dev/null")
seen = {}
try:
    while True:
        seen.setdefault(int(gdb.parse_and_eval("$pc")), None)
        gdb.execute("stepi", to_string=True)
except gdb.error:
    pass  # the process has exited
with open(str(gdb.parse_and_eval("$out").string()), "w") as out:
    out.writelines("%x\n" % pc for pc in seen)
