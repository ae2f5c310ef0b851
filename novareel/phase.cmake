# (echo physics)
