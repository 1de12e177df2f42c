# SPDX-License-Identifier: MIT
"""Headless Chromium driven through Selenium, for the browser test and the
browser bench.  The browser and its driver are found on the PATH, or named by
the variables CHROMIUM and CHROMEDRIVER."""

import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def find(variable, names):
    """The program a variable names, else the first of the names on the PATH."""
    named = os.environ.get(variable)
    if named:
        return named
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise SystemExit("%s not found: install Debian's chromium and chromium-driver, "
                     "or set %s" % (names[0], variable))


def start(*arguments):
    """A new headless Chromium of 1500 x 1000 with the extra arguments.  The
    sandbox is turned off only when running as root, where Chromium will not
    start with it; the background traffic of a new profile is turned off."""
    options = webdriver.ChromeOptions()
    options.binary_location = find("CHROMIUM", ["chromium", "chromium-browser"])
    for argument in ("--headless=new", "--window-size=1500,1000", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync") + arguments:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(find("CHROMEDRIVER", ["chromedriver"]))
    return webdriver.Chrome(service=service, options=options)
