#!/usr/bin/env python3
"""Checks that no two sources compiled in the same units share a file-level name.

A library's sources are compiled sixteen to a unit and a test program's
thirty-two, so what one source declares at file level is seen by the sources
after it in its unit: a constant or a type met twice fails to compile, and an
overload met twice can take the other source's call with no error at all.
Which sources share a unit changes whenever a source is added, so the names
must differ across the whole target, whatever the batches.

  check-unit-names.py LIST...

Each LIST is a file whose first line names a target and whose other lines are
the paths of its sources (the build writes one per target compiled in units).
A file-level name is one a .cpp declares outside every function and class:
everything in an anonymous namespace, static functions and variables, the
variables, types, enumerators and aliases of its namespaces and its macros.
An alias or namespace alias written alike in two sources means the same and
may repeat. A source's internal names (those of its anonymous namespace, its
static functions and its constants) also differ from what the project headers
that the target's sources include declare in the same namespace: in a unit
the source's name would hide the header's from the sources after it, or join
its overloads. Prints each such name with its files and exits 1 when any.
"""

import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# GoogleTest finds each PrintTo by the type it prints: one per type is the rule.
SHARED_BY_DESIGN = {"PrintTo"}

TOKEN = re.compile(r'""|\.?\d(?:[eEpP][+-]|[\w.])*|[A-Za-z_]\w*|::|->|\.\.\.|[^\s\w]')
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n\\]|\\.)*", re.MULTILINE | re.DOTALL)
DEFINE = re.compile(r"#\s*define\s+(\w+)")
DIGIT_SEPARATOR = re.compile(r"(?<=[0-9A-Fa-f])'(?=[0-9A-Fa-f])")
LITERAL_OR_COMMENT = re.compile(
    r'R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|' r"'(?:\\.|[^'\\\n])*'|//[^\n]*|/\*.*?\*/", re.DOTALL
)
MACRO_CALL = re.compile(r"[A-Z][A-Z0-9_]*$")

# What stands before the '=' of operator=, operator==, operator<= and the like.
OPERATOR_PARTS = {"operator", "=", "!", "<", ">", "+", "-", "*", "/", "%", "&", "|", "^"}
CLASS_KEYS = {"class", "struct", "union", "enum"}
NOT_A_NAME = {
    "alignas", "decltype", "noexcept", "sizeof", "requires", "__attribute__", "operator",
    "const", "constexpr", "static", "inline", "volatile", "mutable", "thread_local",
    "unsigned", "signed", "int", "long", "short", "char", "double", "float", "bool", "void",
    "auto", "final", "override",
}


def strip_text(text):
    """The source without comments, strings or directives, and the macros it defines."""
    text = DIGIT_SEPARATOR.sub("", text)
    # A string may hold what looks like a comment and the reverse: take both in one pass.
    text = LITERAL_OR_COMMENT.sub(lambda m: '""' if m.group(0)[0] in "R\"'" else " ", text)
    macros = DEFINE.findall(text)
    return DIRECTIVE.sub(" ", text), macros


def tokens_of(text):
    return TOKEN.findall(text)


OPEN = {"(": ")", "[": "]", "{": "}"}


def skip_group(toks, i):
    """The index after the bracket group that starts at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i] in OPEN:
            depth += 1
        elif toks[i] in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


class Group:
    """A bracket group kept whole inside a statement."""

    def __init__(self, kind, inner):
        self.kind = kind
        self.inner = inner

    def __eq__(self, other):
        return isinstance(other, Group) and self.kind == other.kind and self.inner == other.inner

    def __hash__(self):
        return hash(self.kind)


def is_ident(tok):
    return isinstance(tok, str) and re.match(r"[A-Za-z_]\w*$", tok) is not None


def drop_prefix(stmt):
    """The statement without its attributes and template header."""
    i = 0
    while i < len(stmt):
        if isinstance(stmt[i], Group) and stmt[i].kind == "[":
            i += 1
        elif stmt[i] == "template" and i + 1 < len(stmt) and stmt[i + 1] == "<":
            depth = 0
            i += 1
            while i < len(stmt):
                if stmt[i] == "<":
                    depth += 1
                elif stmt[i] == ">":
                    depth -= 1
                    if depth == 0:
                        i += 1
                        break
                i += 1
        elif stmt[i] == "export":
            i += 1
        else:
            break
    return stmt[i:]


def name_before(stmt, end):
    """The unqualified name just before stmt[end], or None."""
    j = end - 1
    while j >= 0 and isinstance(stmt[j], Group) and stmt[j].kind == "[":
        j -= 1
    if j < 0 or not is_ident(stmt[j]) or stmt[j] in NOT_A_NAME:
        return None
    if j > 0 and stmt[j - 1] in ("::", "operator", "~", "."):
        return None
    return stmt[j]


class Scanner:
    def __init__(self, every_function=False):
        # A header's functions are names of the unit whether static or not.
        self.every_function = every_function
        self.names = {}  # name -> text that defines it (aliases) or None
        self.places = {}  # name -> the namespaces it is declared in
        self.internal = {}  # name -> the namespaces of its internal declarations
        self.path = []  # the named namespaces around what is read

    def add(self, name, text=None, internal=False):
        if name and name not in SHARED_BY_DESIGN:
            self.names.setdefault(name, text)
            place = "::".join(self.path)
            self.places.setdefault(name, set()).add(place)
            if internal:
                self.internal.setdefault(name, set()).add(place)

    def scope(self, toks, i, in_anon):
        stmt = []
        while i < len(toks):
            tok = toks[i]
            if tok == "}":
                return i + 1
            if not stmt and MACRO_CALL.match(tok) and i + 1 < len(toks) and toks[i + 1] == "(":
                # TEST(...) { ... }, INSTANTIATE_TEST_SUITE_P(...); and message-map entries.
                i = skip_group(toks, i + 1)
                if i < len(toks) and toks[i] == "{":
                    i = skip_group(toks, i)
                elif i < len(toks) and toks[i] == ";":
                    i += 1
                continue
            if tok == "namespace" and stmt and stmt[0] != "using":
                stmt = []  # what came before was no declaration we could read
            if tok == ";":
                if stmt:
                    self.declaration(stmt, in_anon)
                stmt = []
                i += 1
                continue
            if tok in ("(", "["):
                end = skip_group(toks, i)
                stmt.append(Group(tok, toks[i + 1 : end - 1]))
                i = end
                continue
            if tok == "{":
                i = self.block(toks, i, stmt, in_anon)
                if i < 0:
                    i = -i
                    stmt.append(Group("{", []))
                else:
                    stmt = []
                continue
            stmt.append(tok)
            i += 1
        return i

    def block(self, toks, i, stmt, in_anon):
        """Handles the brace group at toks[i] ending a statement's head.

        Returns the index after it; negated when the statement goes on (an initializer)."""
        end = skip_group(toks, i)
        head = drop_prefix(stmt)
        if head and head[0] == "inline" and len(head) > 1 and head[1] == "namespace":
            head = head[1:]
        if head and head[0] == "namespace":
            named = [t for t in head[1:] if is_ident(t) and t != "inline"]
            self.path.extend(named)
            end = self.scope(toks, i + 1, in_anon or not named)
            del self.path[len(self.path) - len(named) :]
            return end
        if head and head[0] == "extern" and len(head) == 2:
            return self.scope(toks, i + 1, in_anon)
        if assignment(head) is not None:
            return -end
        if head and head[0] in CLASS_KEYS:
            self.type_definition(head, toks[i + 1 : end - 1], in_anon)
            # What follows the body up to the ';' declares nothing we track.
            while end < len(toks) and toks[end] != ";":
                end += 1
            return end + 1
        parens = [k for k, t in enumerate(head) if isinstance(t, Group) and t.kind == "("]
        if parens:
            if ":" in head[parens[0] + 1 :] and is_ident(head[-1]):
                return -end  # a member's braced initializer in a constructor's list
            self.function(head, parens[0], in_anon)
            return end
        if not head:
            return end
        # A braced initializer: Type name{...};
        self.variable(head, len(head), in_anon)
        return -end

    def type_definition(self, head, body, in_anon):
        k = 1
        while k < len(head) and (head[k] in CLASS_KEYS or head[k] in NOT_A_NAME or isinstance(head[k], Group)):
            k += 1
        # A class of another's (Outer::Inner) or a specialisation (hash<Key>) is not a new name.
        if k < len(head) and is_ident(head[k]) and not (k + 1 < len(head) and head[k + 1] in ("::", "<")):
            self.add(head[k], internal=in_anon)
        if head[0] == "enum" and head[1:2] not in (["class"], ["struct"]):
            # An unscoped enumeration's enumerators are names of the scope around it.
            item_start = True
            depth = 0
            for tok in body:
                if tok in OPEN:
                    depth += 1
                elif tok in (")", "]", "}"):
                    depth -= 1
                elif depth == 0 and tok == ",":
                    item_start = True
                elif item_start and is_ident(tok):
                    self.add(tok, internal=in_anon)
                    item_start = False

    def function(self, head, paren, in_anon):
        internal = in_anon or "static" in head[:paren]
        if internal or self.every_function:
            self.add(name_before(head, paren), internal=internal)

    def variable(self, head, end, in_anon):
        if "extern" in head[:end]:
            return
        specifiers = head[:end]
        internal = in_anon or any(t in ("static", "const", "constexpr") for t in specifiers)
        self.add(name_before(head, end), internal=internal)

    def declaration(self, stmt, in_anon):
        head = drop_prefix(stmt)
        if not head:
            return
        first = head[0]
        if first == "using":
            if len(head) > 1 and head[1] == "namespace":
                return
            if "=" in head:
                at = head.index("=")
                self.add(head[1], text_of(head[at + 1 :]), internal=in_anon)
            return
        if first == "typedef":
            declarator = head
            while len(declarator) > 2 and declarator[-2] == "__attribute__":
                declarator = declarator[:-2]
            name = declarator[-1] if is_ident(declarator[-1]) else None
            for tok in declarator:
                if name is None and isinstance(tok, Group) and tok.kind == "(" and "*" in tok.inner:
                    name = tok.inner[-1]
            self.add(name, text_of(head), internal=in_anon)
            return
        if first == "namespace":
            if "=" in head:
                self.add(head[1], text_of(head[head.index("=") + 1 :]), internal=in_anon)
            return
        if first in ("static_assert", "friend", "template") or first == "extern":
            return
        if first in CLASS_KEYS and "(" not in [getattr(t, "kind", None) for t in head]:
            if "=" not in head:
                return  # a forward declaration
        if "operator" in head:
            return
        if assignment(head) is not None:
            self.variable(head, assignment(head), in_anon)
            return
        parens = [k for k, t in enumerate(head) if isinstance(t, Group) and t.kind == "("]
        if parens and name_before(head, parens[0]):
            if in_anon or "static" in head[: parens[0]] or self.every_function:
                internal = in_anon or "static" in head[: parens[0]]
                self.add(name_before(head, parens[0]), internal=internal)
            elif not is_function_declarator(head[parens[0]]):
                self.variable(head, parens[0], in_anon)
            return
        braces = [k for k, t in enumerate(head) if isinstance(t, Group) and t.kind == "{"]
        self.variable(head, braces[0] if braces else len(head), in_anon)


def assignment(head):
    """Where the '=' of an initializer stands in a statement (not one of operator==), or None."""
    for k, tok in enumerate(head):
        if tok == "=" and k > 0 and (isinstance(head[k - 1], Group) or head[k - 1] not in OPERATOR_PARTS):
            return k
    return None


def is_function_declarator(group):
    """Whether a parenthesised group reads as parameters (int n, const Span&) rather than
    a variable's constructor arguments (kRate, 2)."""
    inner = group.inner
    if any(not isinstance(t, str) or re.match(r"[\d\"']", t) for t in inner):
        return False
    typed = any(is_ident(a) and is_ident(b) for a, b in zip(inner, inner[1:]))
    return not inner or typed or any(t in NOT_A_NAME or t in ("&", "*", "::", "<") for t in inner)


def text_of(toks):
    parts = []
    for tok in toks:
        if isinstance(tok, Group):
            parts.append(tok.kind + text_of(tok.inner) + OPEN[tok.kind])
        else:
            parts.append(tok)
    return " ".join(parts)


SCANS = {}


def scan(path, every_function=False):
    """The names a file declares outside every function and class (read once)."""
    if path not in SCANS:
        with open(path, encoding="utf-8") as handle:
            text, macros = strip_text(handle.read())
        scanner = Scanner(every_function)
        toks = tokens_of(text)
        i = 0
        while i < len(toks):
            i = scanner.scope(toks, i, False)
        scanner.macros = macros
        SCANS[path] = scanner
    return SCANS[path]


def file_level_names(path):
    """Each file-level name of a source, with the text of the aliases (None for the others)."""
    scanner = scan(path)
    names = dict(scanner.names)
    for macro in scanner.macros:
        names.setdefault(macro, None)
    return names


def included_headers(sources):
    """The project's headers the sources include, directly or through others."""
    found = set()
    todo = list(sources)
    while todo:
        path = todo.pop()
        with open(path, encoding="utf-8") as handle:
            targets = INCLUDE.findall(handle.read())
        for target in targets:
            for base in (os.path.dirname(path), ROOT):
                header = os.path.normpath(os.path.join(base, target))
                if os.path.isfile(header):
                    if header not in found:
                        found.add(header)
                        todo.append(header)
                    break
    return found


def shadowed(target, sources):
    """Each internal name of a source that a header of the unit declares in the same namespace.

    Inside a unit the source's name then hides the header's from the sources after it,
    or joins its overloads, whether or not the source includes that header itself."""
    declared = {}  # (namespace, name) -> [(header, text)]
    for header in sorted(included_headers(sources)):
        scanner = scan(header, every_function=True)
        for name, places in scanner.places.items():
            for place in places:
                declared.setdefault((place, name), []).append((header, scanner.names[name]))
    problems = []
    for source in sources:
        scanner = scan(source)
        for name, places in sorted(scanner.internal.items()):
            for place in places:
                for header, text in declared.get((place, name), []):
                    if text is None or text != scanner.names[name]:
                        problems.append(f"{target}: '{name}' of {source} hides or joins the one {header} declares")
    return problems


def main(lists):
    failed = False
    for list_path in lists:
        with open(list_path, encoding="utf-8") as handle:
            lines = [line.strip() for line in handle if line.strip()]
        target, sources = lines[0], lines[1:]
        seen = {}  # name -> [(source, text)]
        for source in sources:
            for name, text in file_level_names(source).items():
                seen.setdefault(name, []).append((source, text))
        for name, where in sorted(seen.items()):
            if len(where) < 2:
                continue
            texts = {text for _, text in where}
            if len(texts) == 1 and None not in texts:
                continue  # the same alias, written alike
            failed = True
            files = ", ".join(source for source, _ in where)
            print(f"{target}: '{name}' is declared at file level in {len(where)} sources: {files}")
        for problem in shadowed(target, sources):
            failed = True
            print(problem)
    if failed:
        print("Sources compiled in the same units need file-level names of their own:"
              " rename one, or share the one helper from a header.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
