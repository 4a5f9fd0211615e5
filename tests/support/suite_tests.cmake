# Run at build time by ombrivale_discover_tests: lists the GoogleTest suites of a test binary and
# writes one CTest test per suite, which runs the suite's cases in one process. A suite's fixture
# (its stand-ins, as a rule) then starts once for all its cases, not once for each.
# Input: EXECUTABLE, WORKING_DIRECTORY, LABEL, SESSION_BUS, ENVIRONMENT, TIMEOUT, WITH_KEYRING, OUTPUT.
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite is a line that does not start with a space and ends its name with a dot; a typed or
  # parameterised suite may carry a comment after it.
  if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  # The programs keep one keychain item: suites named *RealKeyring each run in a keyring session of
  # their own, so they run side by side, and the longest start first (COST). The other suites run
  # without a D-Bus session, so one that reaches the keychain without asking for its own fails
  # instead of racing; binaries that stand their own fakes up on the bus keep the outer session.
  set(command "[==[${EXECUTABLE}]==]")
  if(suite MATCHES "RealKeyring")
    set(command "[==[${WITH_KEYRING}]==] ${command}")
    set(access "COST 1000")
  elseif(SESSION_BUS)
    set(access "")
  else()
    set(access "ENVIRONMENT_MODIFICATION [==[DBUS_SESSION_BUS_ADDRESS=unset:]==]")
  endif()
  set(environment "")
  if(ENVIRONMENT)
    set(environment "ENVIRONMENT [==[${ENVIRONMENT}]==]")
  endif()
  string(APPEND script
    "add_test([==[${suite}]==] ${command} [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT} ${access} ${environment})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
