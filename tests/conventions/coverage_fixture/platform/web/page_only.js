// SPDX-License-Identifier: MIT
// Run only by the page in a browser: the host build never counts it.
"use strict";
