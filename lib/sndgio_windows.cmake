# (filled in as the library grows)
