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
may repeat. Prints each shared name with its sources and exits 1 when any.
"""

import re
import sys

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
    def __init__(self):
        self.names = {}  # name -> text that defines it (aliases) or None

    def add(self, name, text=None):
        if name and name not in SHARED_BY_DESIGN:
            self.names.setdefault(name, text)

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
            named = len(head) > 1 and is_ident(head[1])
            return self.scope(toks, i + 1, in_anon or not named)
        if head and head[0] == "extern" and len(head) == 2:
            return self.scope(toks, i + 1, in_anon)
        if assignment(head) is not None:
            return -end
        if head and head[0] in CLASS_KEYS:
            self.type_definition(head, toks[i + 1 : end - 1])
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

    def type_definition(self, head, body):
        k = 1
        while k < len(head) and (head[k] in CLASS_KEYS or head[k] in NOT_A_NAME or isinstance(head[k], Group)):
            k += 1
        # A class of another's (Outer::Inner) or a specialisation (hash<Key>) is not a new name.
        if k < len(head) and is_ident(head[k]) and not (k + 1 < len(head) and head[k + 1] in ("::", "<")):
            self.add(head[k])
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
                    self.add(tok)
                    item_start = False

    def function(self, head, paren, in_anon):
        if not (in_anon or "static" in head[:paren]):
            return
        self.add(name_before(head, paren))

    def variable(self, head, end, in_anon):
        if "extern" in head[:end]:
            return
        self.add(name_before(head, end))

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
                self.add(head[1], text_of(head[at + 1 :]))
            return
        if first == "typedef":
            declarator = head
            while len(declarator) > 2 and declarator[-2] == "__attribute__":
                declarator = declarator[:-2]
            name = declarator[-1] if is_ident(declarator[-1]) else None
            for tok in declarator:
                if name is None and isinstance(tok, Group) and tok.kind == "(" and "*" in tok.inner:
                    name = tok.inner[-1]
            self.add(name, text_of(head))
            return
        if first == "namespace":
            if "=" in head:
                self.add(head[1], text_of(head[head.index("=") + 1 :]))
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
            if in_anon or "static" in head[: parens[0]]:
                self.add(name_before(head, parens[0]))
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


def file_level_names(path):
    """Each file-level name of a source, with the text of the aliases (None for the others)."""
    with open(path, encoding="utf-8") as handle:
        text, macros = strip_text(handle.read())
    scanner = Scanner()
    toks = tokens_of(text)
    i = 0
    while i < len(toks):
        i = scanner.scope(toks, i, False)
    for macro in macros:
        scanner.add(macro)
    return scanner.names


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
    if failed:
        print("Sources compiled in the same units need file-level names of their own:"
              " rename one, or share the one helper from a header.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
