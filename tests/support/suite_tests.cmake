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

set(script "")
set(environment "")
if(ENVIRONMENT)
  set(environment "ENVIRONMENT [==[${ENVIRONMENT}]==]")
endif()

# The programs keep one keychain item: cases named *RealKeyring run in a keyring session of their
# own, one to a suite, so they run side by side, and the longest start first (COST). The other cases
# run without a D-Bus session, so one that reaches the keychain without asking for its own fails
# instead of racing; binaries that stand their own fakes up on the bus keep the outer session.
function(add_suite name filter keyring)
  set(command "[==[${EXECUTABLE}]==]")
  if(keyring)
    set(command "[==[${WITH_KEYRING}]==] ${command}")
    set(access "COST 1000")
  elseif(SESSION_BUS)
    set(access "")
  else()
    set(access "ENVIRONMENT_MODIFICATION [==[DBUS_SESSION_BUS_ADDRESS=unset:]==]")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] ${command} [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT} ${access} ${environment})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# A suite takes the keychain's way when its name says so; a parameterised suite may have both
# kinds of case, and is registered as two tests then.
function(add_suites suite with_keyring without_keyring)
  if(suite MATCHES "RealKeyring" OR NOT without_keyring)
    add_suite("${suite}" "${suite}.*" TRUE)
  elseif(NOT with_keyring)
    add_suite("${suite}" "${suite}.*" FALSE)
  else()
    add_suite("${suite}" "${suite}.*-${suite}.*RealKeyring*" FALSE)
    add_suite("${suite}/RealKeyring" "${suite}.*RealKeyring*" TRUE)
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # A suite is a line that does not start with a space and ends its name with a dot; a case is an
  # indented line. Typed and parameterised ones carry a comment after the name.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    if(suite)
      add_suites("${suite}" "${with_keyring}" "${without_keyring}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(with_keyring FALSE)
    set(without_keyring FALSE)
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    if(CMAKE_MATCH_1 MATCHES "RealKeyring")
      set(with_keyring TRUE)
    else()
      set(without_keyring TRUE)
    endif()
  endif()
endforeach()
if(suite)
  add_suites("${suite}" "${with_keyring}" "${without_keyring}")
endif()
file(WRITE "${OUTPUT}" "${script}")
