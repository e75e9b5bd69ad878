#include "engine/input/script_player.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/touch_target.h"

namespace engine {
namespace {

std::string Trim(const std::string& s) {
  // Stripping \r lets files with Windows line ends load.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A word of a line. `quoted` counts its leading characters that stood in double quotes: they are
// part of a name as written, never a "#N" node number.
struct Word {
  std::string text;
  std::size_t quoted = 0;
};

// Words separated by blanks. A word that begins with a double quote keeps everything up to the
// closing quote, blanks and '#' included, with a backslash escaping '"', '\' and '#' inside; what
// follows the closing quote up to the next blank belongs to the word too ("Pad 3"#2). False when
// a quote is not closed.
bool Split(const std::string& s, std::vector<Word>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    Word word;
    if (s[i] == '"') {
      for (++i;; ++i) {
        if (i >= s.size()) return false;
        if (s[i] == '"') break;
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\' || s[i + 1] == '#')) ++i;
        word.text += s[i];
      }
      ++i;
      word.quoted = word.text.size();
    }
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) word.text += s[i++];
    out.push_back(std::move(word));
  }
  return true;
}

// "NAME#N" names the N-th node called NAME (from 1); plain NAME is the first. The first `quoted`
// characters are the name as written.
bool SplitIndex(std::string& node, std::size_t quoted, int& index) {
  index = 1;
  const auto hash = node.rfind('#');
  if (hash == std::string::npos || hash < quoted || hash + 1 == node.size()) return true;
  const std::string digits = node.substr(hash + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return true;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (r.ec != std::errc() || index < 1) return false;
  node.resize(hash);
  return !node.empty();
}

void CollectNamed(Node& node, std::string_view name, std::vector<Node*>& out) {
  // A destroyed node hides its whole subtree from the count.
  if (node.isDestroyed()) return;
  if (node.name == name) out.push_back(&node);
  for (const auto& child : node.children()) CollectNamed(*child, name, out);
}

// The index-th node (from 1) of that name or path, in scene order: depth first, the active
// scene before the persistent one.
Node* FindNth(const std::string& nameOrPath, int index) {
  if (index == 1) return Node::Find(nameOrPath);
  std::vector<Node*> found;
  const auto slash = nameOrPath.rfind('/');
  if (slash != std::string::npos) {
    // In a path only the last part is counted, among the children of one parent: "Menu/Row" with
    // index 3 is the third child called Row of the node found for "Menu".
    Node* parent = Node::Find(nameOrPath.substr(0, slash));
    const std::string name = nameOrPath.substr(slash + 1);
    if (parent)
      for (const auto& child : parent->children())
        if (!child->isDestroyed() && child->name == name) found.push_back(child.get());
  } else {
    for (Scene* scene : {SceneManager::ActiveScene(), SceneManager::PersistentScene()})
      if (scene)
        for (Node* root : scene->RootNodes()) CollectNamed(*root, nameOrPath, found);
  }
  return index <= static_cast<int>(found.size()) ? found[index - 1] : nullptr;
}

bool IsPointer(const std::string& verb) {
  return verb == "tap" || verb == "press" || verb == "release" || verb == "drag";
}

bool Number(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, out);
  // The whole word must be used up, so "1.5s" is no number.
  return r.ec == std::errc() && r.ptr == end;
}

// The words from..to-1 as one text, a blank between each; `quoted` gets the length of what in it
// stood in quotes, up to the last word's quoted part.
std::string Join(const std::vector<Word>& words, std::size_t from, std::size_t to, std::size_t* quoted = nullptr) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    if (quoted) *quoted = out.size() + words[i].quoted;
    out += words[i].text;
  }
  return out;
}

}  // namespace

bool ScriptPlayer::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    // Load is not reached here, so a script loaded earlier stays in place.
    error = "the script file '" + path + "' cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Load(ss.str(), error);
}

bool ScriptPlayer::Load(const std::string& text, std::string& error) {
  actions_.clear();
  ongoing_.clear();
  next_ = 0;
  failed_ = false;
  std::istringstream in(text);
  std::string raw;
  double time = 0;
  std::string timeText;  // the latest "at" time as written, and its line
  int timeLine = 0;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(lineNo) + ": " + why + " (" + line + ")";
      return false;
    };
    std::vector<Word> words;
    if (!Split(line, words)) return fail("a double quote is not closed");
    std::vector<std::string> w;
    for (const Word& word : words) w.push_back(word.text);
    std::size_t i = 0;
    if (w[0] == "at") {
      double at = 0;
      if (w.size() < 3 || !Number(w[1], at) || at < 0) return fail("'at' wants a time in seconds and an action");
      if (at < time)
        return fail("times must not go backwards: " + w[1] + " s is before the " + timeText + " s of line " +
                    std::to_string(timeLine));
      time = at;
      timeText = w[1];
      timeLine = lineNo;
      i = 2;
    }
    Action a;
    a.time = time;
    a.line = lineNo;
    a.verb = w[i];
    const std::size_t argc = w.size() - i - 1;
    std::size_t quoted = 0;
    if (a.verb == "tap" || a.verb == "press" || a.verb == "release") {
      if (argc == 0) return fail("'" + a.verb + "' wants a node name");
      a.node = Join(words, i + 1, w.size(), &quoted);
    } else if (a.verb == "drag") {
      double n[3];
      std::size_t numbers = 0;
      for (std::size_t k = w.size(); k > i + 2 && numbers < 3; --k) {
        if (words[k - 1].quoted > 0 || !Number(w[k - 1], n[2 - numbers])) break;
        ++numbers;
      }
      if (numbers < 2 || argc < numbers + 1) return fail("'drag' wants a node, DX and DY, and optionally seconds");
      if (numbers == 3) {
        a.delta = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        a.seconds = n[2];
      } else {
        a.delta = {static_cast<float>(n[1]), static_cast<float>(n[2])};
      }
      if (a.seconds < 0) return fail("'drag' wants a time of 0 seconds or more");
      a.node = Join(words, i + 1, w.size() - numbers, &quoted);
    } else if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup") {
      if (argc != 1) return fail("'" + a.verb + "' wants one key name");
      a.key = KeyFromName(w[i + 1]);
      if (a.key == Key::None) return fail("unknown key '" + w[i + 1] + "'");
    } else if (a.verb == "type") {
      if (argc == 0) return fail("'type' wants a text");
      a.path = Join(words, i + 1, w.size());
    } else if (a.verb == "screenshot") {
      if (argc == 0) return fail("'screenshot' wants a file name");
      a.path = Join(words, i + 1, w.size());
    } else if (a.verb == "quit") {
      double status = 0;
      if (argc > 1 || (argc == 1 && !Number(w[i + 1], status))) return fail("'quit' takes at most an exit status");
      a.status = static_cast<int>(status);
    } else {
      return fail("unknown action '" + a.verb + "'");
    }
    if (IsPointer(a.verb)) {
      if (!SplitIndex(a.node, quoted, a.index)) return fail("'#' wants a node number from 1");
      // One pointer cannot do two things in one frame; the second would be lost.
      for (auto it = actions_.rbegin(); it != actions_.rend() && it->time == a.time; ++it)
        if (IsPointer(it->verb)) return fail("a second pointer action at the time of line " + std::to_string(it->line));
    }
    actions_.push_back(std::move(a));
  }
  return true;
}

// As a keyboard does: while a text field takes text, a character key also types its character,
// unless a Control or Command key turns it into a shortcut.
void ScriptPlayer::KeyDown(Key key) {
  Input::InjectKeyDown(key);
  held_.insert(key);
  const char c = KeyCharacter(key);
  bool shortcut = false;
  for (const Key modifier : {Key::LeftControl, Key::RightControl, Key::LeftCommand, Key::RightCommand})
    shortcut = shortcut || held_.contains(modifier);
  if (c != 0 && !shortcut && Input::TextInputOn()) Input::InjectText(std::string(1, c));
}

void ScriptPlayer::KeyUp(Key key) {
  Input::InjectKeyUp(key);
  held_.erase(key);
}

void ScriptPlayer::Fail(const Action& a, const std::string& why) {
  Log::Error("Script line " + std::to_string(a.line) + ": " + why);
  failed_ = true;
  if (Engine* e = Engine::Instance()) e->Quit(2);
}

bool ScriptPlayer::NodeCenter(const Action& a, Vec2& out) {
  Node* n = FindNth(a.node, a.index);
  const std::string which = a.index > 1 ? " number " + std::to_string(a.index) : "";
  if (!n || n->isDestroyed()) {
    Fail(a, "there is no node" + which + " named '" + a.node + "'");
    return false;
  }
  out = TouchTarget::CenterOf(*n);
  // A release may end anywhere; what goes down must be something a finger could touch.
  if (a.verb == "release") return true;
  if (const std::string obstacle = TouchTarget::Obstacle(*n, out); !obstacle.empty()) {
    Fail(a, "the node" + which + " named '" + a.node + "' " + obstacle);
    return false;
  }
  return true;
}

bool ScriptPlayer::Run(const Action& a, double now) {
  Vec2 c;
  if (a.verb == "tap") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
    ongoing_.push_back({Ongoing::Kind::Release, c, {}, now, 0, Key::None, true});
  } else if (a.verb == "press") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
  } else if (a.verb == "release") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerUp(c);
  } else if (a.verb == "drag") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
    ongoing_.push_back({Ongoing::Kind::Drag, c, a.delta, now, a.seconds, Key::None, false});
  } else if (a.verb == "key") {
    KeyDown(a.key);
    ongoing_.push_back({Ongoing::Kind::KeyUp, {}, {}, now, 0, a.key, true});
  } else if (a.verb == "keydown") {
    KeyDown(a.key);
  } else if (a.verb == "type") {
    Input::InjectText(a.path);
  } else if (a.verb == "keyup") {
    KeyUp(a.key);
  } else if (a.verb == "screenshot") {
    if (screenshot) {
      screenshot(a.path);
    } else {
      Log::Warning("Script line " + std::to_string(a.line) + ": no screen to take a screenshot of");
    }
  } else if (a.verb == "quit") {
    if (Engine* e = Engine::Instance()) e->Quit(a.status);
  }
  return true;
}

void ScriptPlayer::Step(double now) {
  if (failed_) return;
  // Work begun in earlier frames goes first: releases and key ups of taps, drag movement.
  std::vector<Ongoing> still;
  for (Ongoing& o : ongoing_) {
    switch (o.kind) {
      case Ongoing::Kind::Release:
        Input::InjectPointerUp(o.start + o.delta);
        break;
      case Ongoing::Kind::KeyUp:
        KeyUp(o.key);
        break;
      case Ongoing::Kind::Drag: {
        if (o.reachedEnd) {
          Input::InjectPointerUp(o.start + o.delta);
          break;
        }
        const double t = o.seconds > 0 ? (now - o.startTime) / o.seconds : 1.0;
        const float f = static_cast<float>(t >= 1 ? 1.0 : t);
        Input::InjectPointerMove(o.start + o.delta * f);
        if (t >= 1) o.reachedEnd = true;
        still.push_back(o);
        break;
      }
    }
  }
  ongoing_.swap(still);
  int pointerLine = 0;
  while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
    const Action& a = actions_[next_++];
    if (IsPointer(a.verb)) {
      if (pointerLine != 0) {
        Fail(a, "a second pointer action in the frame of line " + std::to_string(pointerLine));
        return;
      }
      pointerLine = a.line;
    }
    if (!Run(a, now)) return;
  }
}

}  // namespace engine
