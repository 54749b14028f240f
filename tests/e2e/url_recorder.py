"""Makes a recording program the desktop's handler of https links for one user's XDG
folders: every link the program opens through the desktop lands in a file instead of a
browser."""

import os


class UrlRecorder:
    def __init__(self, data_home, config_home, folder):
        self.file = os.path.join(folder, "opened-urls.txt")
        script = os.path.join(folder, "record-url")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.file}'\n")
        os.chmod(script, 0o755)
        applications = os.path.join(data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "tavrin-test-url-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=URL recorder\nNoDisplay=true\n"
                    f"Exec={script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n")
        os.makedirs(config_home, exist_ok=True)
        with open(os.path.join(config_home, "mimeapps.list"), "a") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=tavrin-test-url-recorder.desktop\n"
                    "x-scheme-handler/http=tavrin-test-url-recorder.desktop\n")

    def urls(self):
        if not os.path.exists(self.file):
            return []
        with open(self.file) as f:
            return [line.rstrip("\n") for line in f if line.strip()]
