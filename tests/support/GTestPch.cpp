// The file the GoogleTest programs' shared precompiled header is made beside: it holds nothing.
