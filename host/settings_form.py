"""What the host's strategy form writes for the next live run.

On submit the form stores its fields as one JSON object in
``%APPDATA%/Orvane_Roulette/form_data.txt``; a live run reads the keys
"pause", "mins" and "options_Tarvel" and empties the file.  A browser form
submits every field as text, so the values are usually strings ("5", "",
"FTW"), but numbers are written as given.
"""

import json
import os
from pathlib import Path

FOLDER = "Orvane_Roulette"
FILE_NAME = "form_data.txt"


def form_data_path(appdata=None):
    """The settings file's path under ``appdata`` (default: $APPDATA)."""
    if appdata is None:
        appdata = os.environ.get("APPDATA")
        if not appdata:
            raise KeyError("APPDATA is not set; pass the application-data folder")
    return Path(appdata) / FOLDER / FILE_NAME


def write_form_data(pause="", mins="", option="FTW", appdata=None, extra=None):
    """Write the form's fields for the next run; returns the file's path.

    A field given as None is left out of the object, as a form without that
    field would leave it.  ``extra`` adds other fields of the form (they are
    written, and a run ignores them).
    """
    fields = {"pause": pause, "mins": mins, "options_Tarvel": option}
    data = {key: value for key, value in fields.items() if value is not None}
    if extra:
        data.update(extra)
    path = form_data_path(appdata)
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f)
    return path


def empty_form_data(appdata=None):
    """Leave the settings file empty, as a run leaves it after reading."""
    path = form_data_path(appdata)
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w"):
        pass
    return path
