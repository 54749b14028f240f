"""A window showing one player name on a white field larger than the capture region, and
the point on the screen at the middle of the name's ink."""

import os
import subprocess
import time

from desktop_session import wait_until

CONVERT = "/usr/bin/convert"


def ink_centre(picture):
    """The middle of what is drawn on the picture's white field, in picture pixels."""
    box = subprocess.run([CONVERT, picture, "-format", "%@", "info:"], check=True, capture_output=True, text=True,
                         timeout=30).stdout.strip()  # "132x22+234+87"
    size, x, y = box.split("+")
    width, height = (int(n) for n in size.split("x"))
    return int(x) + width // 2, int(y) + height // 2


def show_name(session, name, add_cleanup):
    """Shows `name` (DejaVu Sans, 28 px) and returns the screen point at the middle of its ink."""
    picture = os.path.join(session.root, "name.png")
    if not os.path.exists(picture):
        subprocess.run([CONVERT, "-size", "600x200", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "28",
                        "-fill", "black", "-gravity", "center", "-annotate", "+0+0", name, picture], check=True,
                       timeout=30)
    viewer = subprocess.Popen(["/usr/bin/display", "-geometry", "+600+400", "-title", "name", picture],
                              env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    add_cleanup(lambda: (viewer.terminate(), viewer.wait(5)))

    def run_x(*command):
        return subprocess.run(list(command), env=session.env, timeout=20, capture_output=True, text=True)

    window = wait_until(lambda: run_x("xdotool", "search", "--name", "^name$").stdout.split(), 20,
                        what="the name window")[0]
    time.sleep(0.5)
    # The window manager may have moved the window or framed it: ask where its inside lies.
    info = run_x("xwininfo", "-id", window).stdout
    corner = {key: int(line.split(":")[1]) for line in info.splitlines()
              for key in ("Absolute upper-left X", "Absolute upper-left Y") if line.strip().startswith(key)}
    x, y = ink_centre(picture)
    return corner["Absolute upper-left X"] + x, corner["Absolute upper-left Y"] + y
