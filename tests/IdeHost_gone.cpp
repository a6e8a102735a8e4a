// A library the orphan test package requires; the tests keep it where the loader cannot find it.
extern "C" int ZorTestGone() { return 1; }
