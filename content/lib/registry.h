// The content build: generators register themselves here, and the build
// program collects what they produce into the game's archive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Receives the entries a generator makes. CIDs must be unique across the build.
class ContentSink {
public:
    virtual ~ContentSink() = default;
    virtual void Add(const std::string& cid, std::vector<uint8_t> bytes) = 0;
    void AddText(const std::string& cid, const std::string& text) {
        Add(cid, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

using ContentGenerator = void (*)(ContentSink&);

// Every generator, in registration order; the build runs them sorted by name.
struct ContentGeneratorEntry {
    const char* name;
    ContentGenerator run;
};
std::vector<ContentGeneratorEntry>& ContentGenerators();

struct ContentRegistrar {
    ContentRegistrar(const char* name, ContentGenerator run) { ContentGenerators().push_back({name, run}); }
};

// Defines and registers a generator:
//   CONTENT_GENERATOR(Fonts) { sink.Add("TEX_FONT01", ...); }
#define CONTENT_GENERATOR(name)                                                  \
    static void ContentGen_##name(ContentSink& sink);                            \
    static ContentRegistrar contentRegistrar_##name(#name, ContentGen_##name);   \
    static void ContentGen_##name(ContentSink& sink)
