// Placeholder so the library has a source while it is being built up.
