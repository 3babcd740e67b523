// Compiles the shared precompiled header once; every library reuses it.
