#!/usr/bin/python3
"""The command of a desktop entry's Exec key, split into its arguments as a
desktop does: the escapes of a string first, then the field codes (%% alone
is allowed here), then the quoting. The one reading of it that the tests of
the menu's start share.

As a program: desktop_entry.py ENTRY_FILE prints each argument followed by a
NUL byte; exit status 1 with the reason when the key is missing, repeated or
holds another field code.
"""

import re
import sys


class EntryError(Exception):
    pass


def exec_command(entry):
    """The arguments of the entry's Exec key; EntryError when it cannot be
    read as the test expects."""
    values = [line[5:] for line in entry.splitlines() if line.startswith("Exec=")]
    if len(values) != 1:
        raise EntryError("one Exec key expected: %r" % values)
    value = values[0]
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r"}
    unescaped = re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), value)
    if "%" in unescaped.replace("%%", ""):
        raise EntryError("a field code in Exec: %r" % value)
    expanded = unescaped.replace("%%", "%")
    args, arg, in_arg, quoted, i = [], "", False, False, 0
    while i < len(expanded):
        c = expanded[i]
        if quoted:
            if c == '"':
                quoted = False
            elif c == "\\" and i + 1 < len(expanded):
                i += 1
                arg += expanded[i]
            else:
                arg += c
        elif c == " ":
            if in_arg:
                args.append(arg)
            arg, in_arg = "", False
        elif c == '"':
            quoted = in_arg = True
        else:
            arg += c
            in_arg = True
        i += 1
    if in_arg:
        args.append(arg)
    return args


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        try:
            args = exec_command(f.read())
        except EntryError as e:
            print(e, file=sys.stderr)
            return 1
    sys.stdout.buffer.write(b"".join(a.encode("utf-8") + b"\0" for a in args))
    return 0


if __name__ == "__main__":
    sys.exit(main())
