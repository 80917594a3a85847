#include "editor/editor.h"

EditorState editorState;
