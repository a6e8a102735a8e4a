# The runtime package ZorRegCompWS (unit ZorRegWS): the window state kept beside the rest.
if(TARGET ZorRegCompWS)
  zor_test(test_zorregws SOURCES ZorRegWS_test.cpp ZorRegCoFixture.cpp LIBS ZorRegCompWS ZorRegComp zor_vcl)
endif()
