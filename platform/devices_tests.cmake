# (filled in as the platform grows)
