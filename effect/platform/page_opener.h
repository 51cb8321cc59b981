// Opens a web page in the user's browser. Failures are ignored: the page is a convenience.
#pragma once

void OpenWebPage(const char* address);
