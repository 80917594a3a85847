#include "editor/editor.h"

EditorState editorState;

// The editor's page and dialogs are drawn with the widget kit.
void EDT_Page() {}
void EDT_LevelDialog(int32_t) {}
void EDT_MeshSelectPage() {}
void EDT_DecalSelectPage() {}
