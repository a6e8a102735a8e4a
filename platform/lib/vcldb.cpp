// The vcldb library package of the stand-in: what it is, for the host that loads it.
