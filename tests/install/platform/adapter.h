// A header of the outside program's own, named like one of the library's:
// the library's headers must never pick it up in place of their own.
#error "the program's own platform/adapter.h shadowed the library's"
