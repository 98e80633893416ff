# JUCE builds a program named juce_lv2_helper that loads the finished LV2 plug-in to write its
# .ttl files, and only builds its own when no target of that name exists. Ours compiles the same
# program under another entry point and runs it with a temporary HOME and the update check
# switched off, so the description step neither writes into the user's folders nor reaches
# the network.
if(NOT APPLE AND NOT TARGET juce_lv2_helper)
    get_target_property(_brulator_module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(_brulator_dump_source
        "${_brulator_module_path}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")

    add_library(brulator_lv2_dump OBJECT "${_brulator_dump_source}")
    target_compile_definitions(brulator_lv2_dump PRIVATE main=juceLv2TurtleDumpMain)
    target_compile_features(brulator_lv2_dump PRIVATE cxx_std_17)

    add_executable(juce_lv2_helper
        "${CMAKE_CURRENT_LIST_DIR}/../tools/Lv2DescriptionHelper.cpp"
        $<TARGET_OBJECTS:brulator_lv2_dump>)
    add_executable(juce::juce_lv2_helper ALIAS juce_lv2_helper)
    target_compile_features(juce_lv2_helper PRIVATE cxx_std_17)
    set_target_properties(juce_lv2_helper PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    set(THREADS_PREFER_PTHREAD_FLAG ON)
    find_package(Threads REQUIRED)
    target_link_libraries(juce_lv2_helper PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
endif()
