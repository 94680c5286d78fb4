#!/usr/bin/python3
"""What a screen-reader user hears from Mirtal.

Runs the real chain: an X server of its own (Xvfb), a private D-Bus session,
the accessibility bus (at-spi-bus-launcher), Orca with its debug log (every
utterance is a "SPEECH OUTPUT" line; no synthesiser is needed) and the mirtal
program, driven by real keys (xdotool). Checks what Orca says. Every process
it starts is ended, also when a check fails.

Usage: ScreenReaderTest_atspi.py PATH_TO_MIRTAL
Exit status: 0 passed, 1 failed, 77 skipped (the accessibility bus cannot start).
"""

import itertools
import os
import re
import subprocess
import sys
import tempfile
import time

import atspi_session

# Orca's own Python: its modules live beside the system interpreter.
SYSTEM_PYTHON = "/usr/bin/python3"

# Words of the base: a prefix with six suggestions, and 420,000 words that
# all start with a letter of the T9 key "2 - АБВГ".
# Six words that all begin with до, so that «о» after «д» leaves the slots as they were.
PREFIX_WORDS = ["добро", "дождь", "дом", "дорога", "доска", "дочь"]
T9_COUNT = 420000


def t9_words():
    alphabet = [chr(c) for c in range(ord("а"), ord("я") + 1)]
    per_letter = T9_COUNT // 4
    for first in "абвг":
        for tail in itertools.islice(itertools.product(alphabet, repeat=4), per_letter):
            yield first + "".join(tail)


def write_base(path):
    words = list(t9_words()) + PREFIX_WORDS
    with open(path, "wb") as f:
        f.write("\r\n".join(words).encode("cp1251") + b"\r\n")


class Speech:
    """The utterances in Orca's debug log, read as they come."""

    # The text in quotes, then the voice Orca would use ("{...}" or "[{...}]").
    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:voice=\S+)?(?:\[?\{.*\}\]?)?$")

    def __init__(self, path):
        self.path = path
        self.heard = []
        self.offset = 0
        self.mark = 0

    def poll(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind("\n")
        if end < 0:
            return
        self.offset += len(data[: end + 1].encode("utf-8", errors="replace"))
        for line in data[: end + 1].splitlines():
            m = self.LINE.search(line)
            if m:
                self.heard.append(m.group(1))

    def since_mark(self):
        self.poll()
        return self.heard[self.mark:]

    def set_mark(self):
        self.poll()
        self.mark = len(self.heard)

    def wait_for(self, text, timeout, what):
        """Waits for an utterance after the mark that holds `text`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for said in self.since_mark():
                if text in said:
                    return said
            time.sleep(0.05)
        raise AssertionError("%s: Orca did not say %r within %g s; it said %r"
                             % (what, text, timeout, self.since_mark()))


class Chain(atspi_session.Desktop):
    """The X server, the buses, Orca and Mirtal, ended together."""

    def __init__(self, program):
        work = tempfile.mkdtemp(prefix="mirtal-screen-reader-")
        super().__init__(work, {
            "HOME": os.path.join(work, "home"),
            "XDG_CONFIG_HOME": os.path.join(work, "home", ".config"),
            "XDG_DATA_HOME": os.path.join(work, "home", ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(work, "home", ".cache"),
            # Orca finds no speech server and only logs what it would say.
            "SPEECHD_CMD": "/bin/false",
            "SPEECHD_ADDRESS": "unix_socket:" + os.path.join(work, "no-speech"),
        })
        self.program = program
        for d in ("home", "work", "orca"):
            os.makedirs(os.path.join(self.dir, d), mode=0o700, exist_ok=True)
        self.orca_log = os.path.join(self.dir, "orca.log")
        self.speech = Speech(self.orca_log)

    def start(self):
        # A Russian keyboard, so that xdotool finds the Cyrillic keys where
        # they are instead of remapping a spare key for each letter (a remap
        # that a busy program may see late).
        super().start(tools=("xdotool",), keyboard="ru")

        self.spawn([SYSTEM_PYTHON, os.path.abspath(__file__), "--orca", os.path.join(self.dir, "orca"),
                    self.orca_log], "orca")
        self.speech.wait_for("Screen reader on", 60, "Orca's start")

        work = os.path.join(self.dir, "work")
        write_base(os.path.join(work, "bd.txt"))
        app_env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.speech.set_mark()
        self.mirtal = self.spawn([self.program], "mirtal", cwd=work, env=app_env)
        window = self.xdotool("search", "--sync", "--name", "^Mirtal ver", timeout=60).split()[0]
        # There is no window manager to give the window the keyboard.
        self.xdotool("windowfocus", "--sync", window)
        self.speech.wait_for("Mirtal ver 1.3", 30, "the window")
        # One second after start the focus moves into the text box.
        self.speech.wait_for("Текст", 30, "the focus in the text box")

    def xdotool(self, *args, timeout=20):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=timeout)
        if r.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode()

    def keys(self, *keys):
        self.xdotool("key", "--delay", "120", *keys)

    def report(self, keep):
        print("Orca said, in order:")
        for said in self.speech.heard:
            print("  " + said)
        if keep:
            print("Logs are in " + self.dir)


def check(chain):
    speech = chain.speech

    # Typing a prefix: the suggestions are spoken after the letter's echo.
    speech.set_mark()
    chain.keys("Cyrillic_de")
    said = speech.wait_for("добро, дождь, дом", 10, "the suggestions for д")
    heard = speech.since_mark()
    assert heard.index(said) > 0 and heard[0].strip() == "д", "the letter's echo comes first: %r" % heard

    # A key that leaves the six words as they were says nothing more.
    speech.set_mark()
    chain.keys("Cyrillic_o")
    speech.wait_for("о", 10, "the echo of о")
    time.sleep(1.5)
    repeated = [s for s in speech.since_mark() if "дождь" in s]
    assert not repeated, "unchanged suggestions spoken again: %r" % repeated

    # Ctrl+2 takes the word of slot 2 and says it.
    speech.set_mark()
    chain.keys("ctrl+2")
    said = speech.wait_for("notification дождь", 10, "the word taken with Ctrl+2")
    assert "добро" not in said, "the word taken is said alone: %r" % said

    # Shift+Tab twice from the text box reaches the last box, the frequency
    # order's, which Orca names and leaves unticked; once more, "T9".
    speech.set_mark()
    chain.keys("shift+Tab", "shift+Tab")
    speech.wait_for("сначала частые слова check box", 10, "the frequency order's check box")
    speech.wait_for("not checked", 5, "the frequency order's box unticked")
    speech.set_mark()
    chain.keys("shift+Tab")
    speech.wait_for("T9 check box", 10, "the T9 check box")
    speech.set_mark()
    chain.keys("space")
    speech.wait_for("checked", 10, "ticking T9")
    # Sixteen tabs: the frequency order's box, the buttons, the text box, the
    # proposal box, the keys.
    speech.set_mark()
    chain.keys(*["Tab"] * 16)
    speech.wait_for("2 - АБВГ", 20, "the key 2")
    time.sleep(0.5)
    speech.set_mark()
    chain.keys("space")
    said = speech.wait_for("420000 вариантов", 30, "the proposal after the key 2")
    assert "ааааа" in said, "the proposal is spoken with the count: %r" % said

    # Into the list of 420,000 candidates: its first item is spoken at once.
    speech.set_mark()
    chain.keys("Tab", "Tab", "Tab")
    speech.wait_for("ааааа", 15, "the first candidate on entering the list")
    speech.set_mark()
    chain.keys("Down")
    speech.wait_for("ааааб", 10, "the second candidate after Down")

    # Enter takes the item, as a double click does, and says the word.
    speech.set_mark()
    chain.keys("Return")
    said = speech.wait_for("notification ааааб", 10, "the word taken with Enter")
    assert "вариант" not in said, "the word taken is said alone: %r" % said

    # Back in the text box (the copy button, the three boxes, the learning
    # button, the text), the next prefix brings the suggestions back.
    speech.set_mark()
    chain.keys(*["Tab"] * 6)
    speech.wait_for("Текст", 15, "the text box again")
    speech.set_mark()
    chain.keys("Cyrillic_de")
    speech.wait_for("добро, дождь, дом", 10, "the suggestions in the text again")

    # The text box's context menu from the keyboard: its entries are spoken
    # as menus are, the window's own at its end.
    # (Qt 6.4 says nothing of a menu until one of its entries is chosen.)
    chain.keys("shift+F10")
    time.sleep(1)
    speech.set_mark()
    chain.keys("Up")
    speech.wait_for("Удалить слово из базы", 10, "the removal entry at the menu's end")
    speech.set_mark()
    chain.keys("Right")
    speech.wait_for("добро", 10, "the first word of the removal submenu")
    speech.set_mark()
    chain.keys("Escape", "Escape")
    speech.wait_for("Текст", 15, "the text box after the menu")

    # Last, as Orca takes its time over these keys and Qt 6.4 loses keys
    # typed while it waits for Orca's answer.
    # Flat review reads the slots with their words and the count, a line up
    # at a time (KP_7; the keypad's lines sit between them).
    speech.set_mark()
    review_up_to(chain, "Вариант 1")
    speech.wait_for("CTRL+1 Вариант 1 добро CTRL+4 Вариант 4 дорога", 1, "flat review of the first slots")
    speech.wait_for("CTRL+2 Вариант 2 дождь CTRL+5 Вариант 5 доска", 1, "flat review of the second slots")
    # On a slot, Orca's key for the object under review (Insert+KP_5)
    # presents it as a button: a slot can be pressed to take its word.
    speech.set_mark()
    chain.keys("KP_Right")
    speech.wait_for("Вариант", 5, "flat review moved onto slot 1")
    speech.set_mark()
    chain.keys("Insert+KP_Begin")
    said = speech.wait_for("button", 10, "the slot presented as something to press")
    assert "Вариант 1 добро" in said, "the slot under review is presented: %r" % said
    review_up_to(chain, "колличество")
    speech.wait_for("колличество слов в базе %d" % (T9_COUNT + len(PREFIX_WORDS)), 1, "flat review of the count")

    # A learning click tells which words it added: «д» of the text is new.
    chain.keys("KP_Subtract")  # out of flat review
    speech.set_mark()
    chain.keys("shift+Tab")
    speech.wait_for("Запомнить новые слова из текста", 15, "the learning button")
    speech.set_mark()
    chain.keys("space")
    speech.wait_for("Запомнены новые слова (1): д", 15, "the words the learning added")


def review_up_to(chain, text, most=10):
    """Moves flat review up a line at a time until a line holding `text` is read."""
    for _ in range(most):
        chain.keys("KP_Home")
        try:
            return chain.speech.wait_for(text, 2, "flat review")
        except AssertionError:
            continue
    raise AssertionError("flat review never reached %r; Orca said %r" % (text, chain.speech.since_mark()))

def run_orca(prefs, log):
    # Orca started from its modules, so that its log is written line by line
    # (the command's own log is flushed only in blocks) and no other Orca of
    # the user is asked to make room.
    sys.argv = ["orca"]
    from orca import debug
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")
    from orca import orca, settings
    # Orca gives up on a start that takes over ten seconds, which a loaded
    # machine (the suite runs two tests at a time) can exceed.
    settings.timeoutTime = 0
    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--orca":
        return run_orca(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    chain = Chain(os.path.abspath(sys.argv[1]))

    def body():
        chain.start()
        check(chain)
        chain.report(False)

    return atspi_session.run(chain, body, lambda: chain.report(True))


if __name__ == "__main__":
    sys.exit(main())
