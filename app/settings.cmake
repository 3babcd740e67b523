list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Optionen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Optionen.h
  ${CMAKE_CURRENT_LIST_DIR}/OptionenFeatures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionenStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsIO.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsKeys.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPools.h
)
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GeneralOptionForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralOptionForm.h
  ${CMAKE_CURRENT_LIST_DIR}/SplashScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashScreen.h
  ${CMAKE_CURRENT_LIST_DIR}/OneCopyStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneCopyStart.h
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.h
)
set(KELMO_WEB_ADDRESS "https://www.quendra.com" CACHE STRING "The maker's web address shown on the splash screen")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SplashScreen.cpp
  PROPERTIES COMPILE_DEFINITIONS "KELMO_WEB_ADDRESS=\"${KELMO_WEB_ADDRESS}\"")
