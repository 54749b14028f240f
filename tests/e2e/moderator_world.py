"""What the moderator's world holds for the end-to-end scenario and the benchmark: the
player on screen, the server and its game on the fake web service, the player on the fake
game-platform hosts, and a game-like scene with the player's name in it."""

import json
import os
import subprocess
import time

from desktop_session import wait_until

NAME = "RoadRunner88"  # read reliably by the recogniser in the scene below
PLAYER_ID = 1843920551


def avatar_url(user_id):
    return f"https://tr.rbxcdn.com/30DAY-AvatarHeadshot-{user_id}/150/150/AvatarHeadshot/Png/noFilter"


AVATAR_URL = avatar_url(PLAYER_ID)
GUILD = "900000000000000001"
SERVER_NAME = "Liberty County RP"
ICON_HASH = "5f2d3c4b1a0e9f8d7c6b5a4938271605"
ICON_URL = f"https://cdn.discordapp.com/icons/{GUILD}/{ICON_HASH}.png?size=256"
JOIN_KEY = "libertyrp"
MODERATOR_ID = "310000000000000001"

# A second player, in a name tag as games often draw one: an underscore name with the rank
# line under it and another player's tag just above. Both players exist on the platform,
# and so do the rank line's words.
TAGGED_NAME = "Brisk_Otter7"
TAGGED_ID = 2204518877
NEIGHBOUR_NAME = "Maple_Ridge9"
NEIGHBOUR_ID = 3311902264
RANK_LINE = "Sheriff | Postal 214"


def seed_service(service):
    """The moderator's server with a running game in which the player is on the Police team."""
    players = [
        {"username": NAME, "id": PLAYER_ID, "team": "Police", "callsign": "1A-12", "permission": "Normal",
         "staff": False, "location": None},
        {"username": "EmberFox", "id": 2003, "team": "Fire", "callsign": "E-4", "permission": "Normal", "staff": False,
         "location": None},
    ]
    now = int(time.time())
    punishments = [
        {"id": "p2", "username": NAME, "robloxId": str(PLAYER_ID), "type": "Kick",
         "reason": "Failed to stop for police", "proof": None, "moderator": "dana", "moderatorId": "320000000000000002",
         "issuedAt": now - 3600, "temporary": False, "expiresAt": None, "active": True, "liftedEarly": False,
         "previous": 1},
        {"id": "p1", "username": NAME, "robloxId": str(PLAYER_ID), "type": "Warning",
         "reason": "Reckless driving in the city", "proof": None, "moderator": "dana",
         "moderatorId": "320000000000000002", "issuedAt": now - 86400, "temporary": False, "expiresAt": None,
         "active": True, "liftedEarly": False, "previous": 0},
    ]
    service.control("seed", {
        "servers": [{"id": GUILD, "name": SERVER_NAME, "icon": ICON_HASH, "tier": "admin", "network": None}],
        "guilds": {GUILD: {
            "snapshot": {"status": {"name": "Liberty County | Strict RP", "joinKey": JOIN_KEY}, "players": players,
                         "headshots": {}, "queue": [], "joinLogs": [], "killLogs": [], "commandLogs": [],
                         "modCalls": [], "emergencyCalls": []},
            "players": players,
            "punishments": punishments,
            "playtime": {str(PLAYER_ID): {"totalSeconds": 7200, "inServer": True, "liveSeconds": 1500}},
            "members": {"320000000000000002": {"id": "320000000000000002", "displayName": "Dana", "avatar": None}},
            "shiftTypes": [{"name": "General"}],
        }},
    })


def account(user_id, name, display_name):
    return {"hasVerifiedBadge": False, "id": user_id, "name": name, "displayName": display_name}


def route_player(platform):
    """The players on the game platform's mirror hosts (the look-up asks those first): names
    resolve as the platform resolves them, each account has a profile and an avatar."""
    route_accounts(platform, [account(PLAYER_ID, NAME, "Road Runner"), account(TAGGED_ID, TAGGED_NAME, "Brisk"),
                              account(NEIGHBOUR_ID, NEIGHBOUR_NAME, "Maple"), account(4000000001, "Sheriff", "Sheriff"),
                              account(4000000002, "Postal214", "Postal")])


def route_accounts(platform, accounts):
    """`accounts` on the game platform's mirror hosts: the batch name look-up answers from
    them, each has a profile and an avatar."""
    platform.route("users.roproxy.com", "POST", "/v1/usernames/users", {"directory": accounts})
    for player in accounts:
        profile = {"description": "", "created": "2019-03-04T10:00:00.000Z", "isBanned": False,
                   "externalAppDisplayName": None, **player}
        platform.route("users.roproxy.com", "GET", f"/v1/users/{player['id']}", {"body": json.dumps(profile)})
    avatar = {"data": [{"targetId": player["id"], "state": "Completed", "imageUrl": avatar_url(player["id"]),
                        "version": "TN3"} for player in accounts]}
    platform.route("thumbnails.roproxy.com", "GET", "/v1/users/avatar-headshot", {"body": json.dumps(avatar)})

class Scene:
    """A game-like picture (sky, road, buildings, a character with its name tag) in a window
    of its own; once it is shown, `origin` is the picture's top-left corner on the screen and
    `name_point` the name tag's centre."""

    TITLE = "scene"
    LEFT, TOP = 410, 300
    WIDTH, HEIGHT = 1100, 640
    NAME_CENTRE = (550, 252)

    def __init__(self, session):
        self.session = session
        self.viewer = None
        self.picture = os.path.join(session.root, f"{self.TITLE}.png")
        self.name_point = (self.LEFT + self.NAME_CENTRE[0], self.TOP + self.NAME_CENTRE[1])

    def render(self):
        w, h = self.WIDTH, self.HEIGHT
        subprocess.run([
            "/usr/bin/convert", "-size", f"{w}x{h}", "gradient:#7fb8e6-#d9ecf7",
            "-fill", "#5b6068", "-draw", f"rectangle 0,{h - 220} {w},{h}",
            "-fill", "#e8d36a", "-draw", f"rectangle 0,{h - 118} {w},{h - 110}",
            "-fill", "#8a6f5a", "-draw", "rectangle 60,160 300,420",
            "-fill", "#a9b4bf", "-draw", "rectangle 760,120 1040,420",
            "-fill", "#6e8fa8", "-draw", "rectangle 800,160 860,220", "-draw", "rectangle 920,160 980,220",
            "-fill", "#2f4f7f", "-draw", "rectangle 520,330 580,470",
            "-fill", "#f0c8a0", "-draw", "circle 550,305 550,282",
            "-fill", "#1d2b3a", "-draw", "rectangle 525,470 545,540", "-draw", "rectangle 555,470 575,540",
            "-font", "DejaVu-Sans", "-pointsize", "20", "-fill", "white", "-stroke", "#1a1a1a", "-strokewidth", "1",
            "-gravity", "North", "-annotate", "+0+240", NAME, self.picture], check=True, timeout=30)

    def show(self):
        """Shows the scene in front and waits until it is mapped."""
        if not os.path.exists(self.picture):
            self.render()
        env = self.session.env
        self.viewer = subprocess.Popen(["/usr/bin/display", "-geometry", f"+{self.LEFT}+{self.TOP}", "-title",
                                        self.TITLE, self.picture], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        window = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", f"^{self.TITLE}$"], env=env,
                                                   capture_output=True, text=True).stdout.split(), 20,
                            what=f"the {self.TITLE} window")[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, capture_output=True, timeout=10)
        # The window manager's frame moves the picture: read where it really stands.
        # (xwininfo, not xdotool, whose answer counts the frame twice under openbox).
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True, timeout=10).stdout
        place = {key.strip(): value.strip() for key, _, value in (line.partition(":") for line in info.splitlines())}
        left, top = int(place["Absolute upper-left X"]), int(place["Absolute upper-left Y"])
        self.origin = (left, top)
        self.name_point = (left + self.NAME_CENTRE[0], top + self.NAME_CENTRE[1])
        wait_until(lambda: self.painted(left, top), 30, step=0.1, what="the scene to be painted")
        return window

    def painted(self, left, top):
        """The name tag's surroundings on the screen are the picture's pixels (up to the
        viewer's rounding of the sky's gradient)."""
        x, y = self.NAME_CENTRE[0] - 150, self.NAME_CENTRE[1] - 50
        screen = subprocess.run(["/usr/bin/import", "-window", "root", "-crop", f"300x100+{left + x}+{top + y}",
                                 "-depth", "8", "rgb:-"], env=self.session.env, capture_output=True, timeout=10).stdout
        picture = subprocess.run(["/usr/bin/convert", self.picture, "-crop", f"300x100+{x}+{y}", "-depth", "8", "rgb:-"],
                                 capture_output=True, timeout=10).stdout
        if len(picture) != 300 * 100 * 3 or len(screen) != len(picture):
            return False
        return sum(abs(a - b) for a, b in zip(screen, picture)) / len(picture) < 3

    def close(self):
        if self.viewer and self.viewer.poll() is None:
            self.viewer.terminate()
            self.viewer.wait(5)


class TaggedScene(Scene):
    """A night scene with name tags: another player's tag, then the player's underscore name
    with its rank line under it. `name_point` rests on the stem of the name's first letter,
    so the tag above and the rank line below lie nearer by their centres than the name."""

    TITLE = "tags"
    LEFT, TOP = 500, 320
    WIDTH, HEIGHT = 900, 420
    NAME_X, BASELINE = 380, 200
    NAME_CENTRE = (NAME_X + 2, BASELINE - 7)

    def render(self):
        w, h, x, y = self.WIDTH, self.HEIGHT, self.NAME_X, self.BASELINE
        subprocess.run([
            "/usr/bin/convert", "-size", f"{w}x{h}", "gradient:#1d2633-#3a4656",
            "-fill", "#2c3a2c", "-draw", f"rectangle 0,{h - 120} {w},{h}",
            "-fill", "#55606c", "-draw", "rectangle 600,80 820,300",
            "-font", "DejaVu-Sans", "-pointsize", "18", "-fill", "white",
            "-annotate", f"+{x - 40}+{y - 30}", NEIGHBOUR_NAME, "-annotate", f"+{x}+{y}", TAGGED_NAME,
            "-pointsize", "14", "-fill", "#ffd24a", "-annotate", f"+{x + 2}+{y + 20}", RANK_LINE,
            self.picture], check=True, timeout=30)
