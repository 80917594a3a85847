// Reading back what a test told the player: the run log of a data folder and
// the texts of the message boxes it recorded through the platform hook.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The whole "Log.txt" of the folder ("" when there is none).
inline std::string LogText(const std::filesystem::path& dataFolder) {
    std::ifstream f(dataFolder / "Log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Whether any of the recorded texts holds what.
inline bool AnyHolds(const std::vector<std::string>& texts, const std::string& what) {
    for (const std::string& t : texts)
        if (t.find(what) != std::string::npos) return true;
    return false;
}
