/*
 * Compiles Squirrel source into a function prototype of register-based instructions in a single
 * pass. Compiler reads SQLexer one token at a time, and each parsing method appends instructions
 * to the current SQFuncState held in fs; FunctionExp switches fs to a child state while it
 * compiles a nested function and then restores it. An expression is first parsed into an Exp that
 * says where its value is, and the caller then chooses ToReg, ToAnyReg, ToNextReg or Store,
 * releasing temporaries in the reverse of their allocation order. Loops and switches push a
 * LoopTarget whose break and continue jumps are patched when the construct closes. Errors throw
 * CompileFailure, which Compile turns into a false return with the stored message and position.
 */
#include "SqCompiler.h"

#include "SqFuncState.h"
#include "SqLexer.h"
#include "SqState.h"
#include "SqVM.h"

#include <memory>

namespace
{

// Where an expression's value is; values are placed in registers only when needed.
enum ExpKind
{
    // No value at all; EmitToReg loads null for it.
    E_VOID,
    E_REG,    // value in register a
    E_LOCAL,  // local variable in register a (assignable)
    E_OUTER,  // captured variable a (assignable)
    E_FIELD,  // a[b], both registers (assignable)
    E_FIELDK, // a[K[b]] (assignable); root: unresolved name looked up through this, then the root table
    E_RELOC,  // instruction at pc a produces the value; its target register is set later
    E_CONST,  // compile-time value
};

// A parsed expression whose value is not yet placed. The meaning of a and b depends on kind: a
// register, an outer index, the pc of a pending instruction, or (b of E_FIELDK) a literal index.
struct Exp
{
    ExpKind kind = E_VOID;
    SQInteger a = 0;
    SQInteger b = 0;
    // Passed as the flag operand of GETK, SETK and PREPCALLK; Identifier sets it for names that
    // are not locals, outers or constants.
    bool root = false;
    bool isBase = false;        // the object is 'base'
    SQInteger postIncMove = -1; // pc of the copy a postfix increment made of the old value
    SQInteger callPc = -1;      // the value is what the call at this pc returns, not wrapped in anything
    Value constant;
};

// Thrown by Fail and Lex once the message is stored in the compiler's error field; it carries
// nothing itself, and Compile turns it into a false return.
struct CompileFailure
{
};

// One open loop or switch: the jumps to patch when it closes, plus the local count and trap depth
// on entry, which break and continue use to emit CLOSE and POPTRAP before leaving.
struct LoopTarget
{
    std::vector<SQInteger> breaks;
    std::vector<SQInteger> continues;
    SQInteger localCount;
    SQInteger traps;
    // A switch accepts break but not continue, so a continue searches outward past it to the
    // nearest loop.
    bool isSwitch;
};

class Compiler
{
public:
    // No token is read here; Compile calls Lex to load the first one. The source name becomes a
    // string value once and is shared by every function state.
    Compiler(SQVM* vm, const char* src, SQInteger size, const char* sourceName)
        : vm(vm), ss(vm->ss), lex(src, size), sourceName(MakeString(vm->ss, sourceName))
    {
    }

    // Compiles the whole source as the body of a function named main. Returns false with err
    // filled in on a syntax error or when a frame runs out of stack slots.
    bool Compile(Value& out, SQCompileError& err)
    {
        try
        {
            SQFuncState main(ss, nullptr, sourceName);
            fs = &main;
            main.proto->name = MakeString(ss, "main");
            // Register 0 is this and register 1 is vargv, so top-level code can use vargv like any
            // local.
            main.DeclareLocal(MakeString(ss, "this"));
            main.DeclareLocal(MakeString(ss, "vargv"));
            // Only this counts as a fixed parameter; any further arguments arrive through vargv.
            main.proto->nparams = 1;
            main.proto->varParams = true;
            main.proto->simpleCall = false;
            Lex();
            // A statement that ends in '}' or ';' needs no separator; otherwise the next token
            // must be ';' or start a new line, so "a=1 b=2" on one line fails.
            while (lex.token != TK_EOS)
            {
                Statement();
                if (prevToken != '}' && prevToken != ';')
                    OptionalSemicolon();
            }
            main.StatementStarts(lex.line); // the implicit return belongs to the end of the source
            // The last operand 0 means no value is returned; a return statement with a value
            // passes 1.
            main.Emit(OP_RETURN, 0, 0, 0, 0);
            main.Finish();
            out = main.protoValue;
            return true;
        }
        catch (CompileFailure&)
        {
            err = error;
            return false;
        }
        catch (SQTooManyLocals&)
        {
            err.message = "internal compiler error: too many locals";
            err.line = lex.ReportLine();
            err.column = lex.ReportColumn();
            return false;
        }
    }

private:
    SQVM* vm;
    SQSharedState* ss;
    SQLexer lex;
    Value sourceName;
    SQFuncState* fs = nullptr;
    int prevToken = 0;
    std::vector<LoopTarget> loops;
    SQCompileError error;

    // Records the message at the lexer's reported position and unwinds the whole compile.
    [[noreturn]] void Fail(const std::string& msg)
    {
        error.message = msg;
        error.line = lex.ReportLine();
        error.column = lex.ReportColumn();
        throw CompileFailure();
    }
    // Keeps the previous token in prevToken, which the statement loops check to see whether the
    // last statement ended in '}' or ';'. A lexer error uses the lexer's own error position
    // instead of the current token's.
    void Lex()
    {
        prevToken = lex.token;
        if (!lex.Next())
        {
            error.message = lex.Error();
            error.line = lex.errorLine;
            error.column = lex.errorColumn;
            throw CompileFailure();
        }
    }
    // A token with no text is a single character and is shown as itself, so Expected(')') reports
    // "expected ')'".
    [[noreturn]] void Expected(int token)
    {
        const char* text = SQLexer::TokenText(token);
        std::string t = text ? text : std::string(1, char(token));
        Fail("expected '" + t + "'");
    }
    // Consumes the token only when it matches; otherwise compilation stops here.
    void Expect(int token)
    {
        if (lex.token != token)
            Expected(token);
        Lex();
    }
    std::string ExpectIdentifier()
    {
        // 'constructor' is a keyword but serves wherever a name is expected
        if (lex.token == TK_CONSTRUCTOR)
        {
            Lex();
            return "constructor";
        }
        if (lex.token != TK_IDENTIFIER)
            Expected(TK_IDENTIFIER);
        std::string id = lex.text;
        Lex();
        return id;
    }
    // Passes the length explicitly instead of relying on a terminator.
    Value Str(const std::string& s) { return MakeString(ss, s.data(), SQInteger(s.size())); }
    // Tells whether the current token may start the next statement; the token itself is not
    // consumed.
    bool IsEndOfStatement() const
    {
        return lex.newlineBefore || lex.token == TK_EOS || lex.token == '}' || lex.token == ';';
    }
    void OptionalSemicolon()
    {
        if (lex.token == ';')
        {
            Lex();
            return;
        }
        if (!IsEndOfStatement())
            Fail("end of statement expected (; or lf)");
    }

    // A literal used as a key: instructions hold its index in 16 bits, so a function with more distinct
    // keys than that cannot be compiled rather than running with the wrong ones.
    SQInteger KeyLiteral(const Value& key)
    {
        const SQInteger k = fs->Literal(key);
        // 0xFFFF is the largest index that fits, so the 65537th distinct key (index 65536) fails
        // here.
        if (k > 0xFFFF)
            Fail("too many literals in one function");
        return k;
    }

    // ---- expression values to registers
    void FreeExp(const Exp& e)
    {
        if (e.kind == E_REG)
            fs->FreeReg(e.a);
        else if (e.kind == E_FIELD)
        {
            // The higher register is released first, the reverse of allocation order; with a=5 and
            // b=6, register 6 goes before 5.
            if (e.b > e.a)
            {
                fs->FreeReg(e.b);
                fs->FreeReg(e.a);
            }
            else
            {
                fs->FreeReg(e.a);
                fs->FreeReg(e.b);
            }
        }
        else if (e.kind == E_FIELDK)
        {
            // Only the object is in a register here; b is a literal index.
            fs->FreeReg(e.a);
        }
    }
    // Null, booleans and integers are encoded in the instruction itself; every other constant goes
    // into the literal pool and is loaded by its index.
    void LoadConst(const Value& v, SQInteger reg)
    {
        switch (v._type)
        {
        case OT_NULL:
            // The second operand is a register count; the foreach loop clears three registers with
            // one LOADNULL.
            fs->Emit(OP_LOADNULL, reg, 1);
            break;
        case OT_BOOL:
            fs->Emit(OP_LOADBOOL, reg, v.Int());
            break;
        case OT_INTEGER:
        {
            SQInteger pc = fs->Emit(OP_LOADINT, reg);
            fs->At(pc).sbx = v.Int();
            break;
        }
        default:
        {
            SQInteger k = fs->Literal(v);
            SQInteger pc = fs->Emit(OP_LOADK, reg);
            fs->At(pc).sbx = int32_t(k);
        }
        }
    }
    // Puts the value in some register without moving locals.
    void Discharge(Exp& e)
    {
        switch (e.kind)
        {
        case E_OUTER:
            e.a = fs->Emit(OP_GETOUTER, 0, e.a);
            e.kind = E_RELOC;
            break;
        case E_FIELD:
            FreeExp(e);
            e.a = fs->Emit(OP_GET, 0, e.a, e.b);
            e.kind = E_RELOC;
            break;
        case E_FIELDK:
            FreeExp(e);
            e.a = fs->Emit(OP_GETK, 0, e.a, e.b, e.root ? 1 : 0);
            e.kind = E_RELOC;
            break;
        default:
            break;
        }
    }
    // Moves the value into reg, releasing the temporaries it occupied.
    void ToReg(Exp& e, SQInteger reg)
    {
        Discharge(e);
        FreeExp(e);
        EmitToReg(e, reg);
    }
    // A pending instruction is finished by writing reg into its a operand, so no move is needed; a
    // local or register is copied only when it is not already in reg.
    void EmitToReg(Exp& e, SQInteger reg)
    {
        switch (e.kind)
        {
        case E_RELOC:
            fs->At(e.a).a = uint16_t(reg);
            break;
        case E_CONST:
            LoadConst(e.constant, reg);
            break;
        case E_REG:
        case E_LOCAL:
            if (e.a != reg)
                fs->Emit(OP_MOVE, reg, e.a);
            break;
        default:
            fs->Emit(OP_LOADNULL, reg, 1);
            break;
        }
        e.kind = E_REG;
        e.a = reg;
    }
    // Frees before allocating, so the result may land in a register the operands just gave up; a
    // field read from registers 3 and 4 can end up in 3.
    SQInteger ToNextReg(Exp& e)
    {
        Discharge(e);
        FreeExp(e);
        SQInteger reg = fs->AllocReg();
        EmitToReg(e, reg);
        return reg;
    }
    // No copy is made when the value already sits in a register or local; the caller must still
    // FreeExp, which does nothing for a local.
    SQInteger ToAnyReg(Exp& e)
    {
        Discharge(e);
        if (e.kind == E_REG || e.kind == E_LOCAL)
            return e.a;
        return ToNextReg(e);
    }
    Exp RegExp(SQInteger reg)
    {
        Exp e;
        e.kind = E_REG;
        e.a = reg;
        return e;
    }
    Exp ConstExp(const Value& v)
    {
        Exp e;
        e.kind = E_CONST;
        e.constant = v;
        return e;
    }
    Exp RelocExp(SQInteger pc)
    {
        Exp e;
        e.kind = E_RELOC;
        e.a = pc;
        return e;
    }
    // Emits a jump taken when e is false; returns the pc to patch.
    SQInteger JumpIfFalse(Exp& e) { return JumpIf(e, false); }
    // Emits a jump taken when e has the given truth; returns the pc to patch. A comparison just emitted is
    // fused with the jump.
    SQInteger JumpIf(Exp& e, bool whenTrue)
    {
        if (e.kind == E_RELOC)
        {
            SQInstruction& i = fs->At(e.a);
            static const uint8_t fused[][2] = {{OP_LT, OP_JLT}, {OP_LE, OP_JLE}, {OP_GT, OP_JGT},
                                               {OP_GE, OP_JGE}, {OP_EQ, OP_JEQ}, {OP_NE, OP_JNE}};
            for (const auto& f : fused)
            {
                if (i.op == f[0] && e.a == fs->Pc() - 1)
                {
                    i.op = f[1];
                    if (whenTrue)
                        i.x |= 2;
                    return fs->EmitJump(OP_JMP);
                }
            }
        }
        // Any other value is tested for truth in a register, jumping with JNZ or JZ.
        SQInteger reg = ToAnyReg(e);
        FreeExp(e);
        return fs->EmitJump(whenTrue ? OP_JNZ : OP_JZ, reg);
    }
    // Code compiled out of order (a loop's condition and increment) is cut and placed later; its jumps are
    // relative, so it moves intact.
    std::vector<SQInstruction> CutCode(SQInteger start, size_t linesBefore)
    {
        // Removes the instructions from start on, together with the line entries recorded since
        // linesBefore, and returns them for AppendCode.
        std::vector<SQInstruction> block(fs->proto->code.begin() + start, fs->proto->code.end());
        fs->proto->code.resize(size_t(start));
        fs->proto->lines.resize(linesBefore);
        return block;
    }
    // Copies a cut block to the end of the code and returns the pc where it begins; no line
    // entries are added.
    SQInteger AppendCode(const std::vector<SQInstruction>& block)
    {
        SQInteger start = fs->Pc();
        for (const SQInstruction& i : block)
            fs->proto->code.push_back(i);
        return start;
    }
    // The loop condition goes after the body, so each iteration takes one jump, not two. 3.0 tests it
    // before the body, so its errors name the loop's line, while an error in the body's (or the
    // increment's) last instruction names the body's last statement, as does the code after the loop.
    void LoopTail(SQInteger toCondition, SQInteger bodyStart, const std::vector<SQInstruction>& condition,
                  SQInteger jumpInCondition, SQInteger loopLine)
    {
        if (toCondition >= 0)
            fs->PatchToHere(toCondition);
        SQInteger at = AppendCode(condition);
        if (jumpInCondition >= 0)
            fs->PatchJump(at + jumpInCondition, bodyStart);
        else
            fs->PatchJump(fs->EmitJump(OP_JMP), bodyStart);
        // A loop without a condition adds no line entries.
        if (condition.empty())
            return;
        // The condition's first instruction keeps the preceding entry; from its second on, code is
        // credited to the loop line, and from the end of the tail back to fs->line for whatever
        // follows.
        fs->LineEntry(at + 1, loopLine);
        fs->LineEntry(fs->Pc(), fs->line);
    }

    // ---- expressions
    // Nesting is bounded so a hostile script cannot exhaust the C stack of the compiler.
    struct NestingGuard
    {
        Compiler& c;
        explicit NestingGuard(Compiler& compiler) : c(compiler)
        {
            // Expression, Unary and Statement each add a level, so the 401st nested level fails.
            if (++c.nesting > 400)
                c.Fail("expression or block nested too deeply");
        }
        ~NestingGuard() { c.nesting--; }
    };
    SQInteger nesting = 0;

    // Assignments and '?:' are found only after a whole '||' chain is parsed, so they bind
    // loosest; their right sides call Expression again, which makes them right-associative: a = b
    // = c stores c into b first.
    Exp Expression()
    {
        NestingGuard guard(*this);
        Exp e = LogicalOr();
        switch (lex.token)
        {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
            return Assignment(e);
        case '?':
            return Ternary(e);
        default:
            return e;
        }
    }
    Exp Ternary(Exp& cond)
    {
        Lex();
        SQInteger jf = JumpIfFalse(cond);
        // Reserves the next free register for the result without keeping it, so each branch can
        // compute into it.
        SQInteger reg = fs->AllocReg();
        fs->FreeReg(reg);
        Exp t = Expression();
        ToReg(t, reg);
        // freeReg goes back to reg after each branch, so a branch's temporaries do not outlive it
        // and both branches start from the same layout.
        fs->freeReg = reg;
        SQInteger jend = fs->EmitJump(OP_JMP);
        fs->PatchToHere(jf);
        Expect(':');
        Exp f = Expression();
        ToReg(f, reg);
        fs->freeReg = reg;
        // The result register is claimed only after both branches are compiled.
        fs->AllocReg();
        fs->PatchToHere(jend);
        return RegExp(reg);
    }
    // Only the five compound tokens reach here, so anything other than the first four is '%='.
    static uint8_t CompoundOp(int token)
    {
        switch (token)
        {
        case TK_PLUSEQ:
            return OP_ADD;
        case TK_MINUSEQ:
            return OP_SUB;
        case TK_MULEQ:
            return OP_MUL;
        case TK_DIVEQ:
            return OP_DIV;
        default:
            return OP_MOD;
        }
    }
    // The value of an assignment expression. A register that is not a temporary, such as a local,
    // is returned as it is; a temporary is released with the target's registers and moved to the
    // lowest free one, so o.x = y+1 with o in register 4 and the sum in 5 ends up in 4.
    Exp StoreResult(SQInteger valueReg, const Exp& target)
    {
        bool temp = fs->IsTemp(valueReg);
        if (temp)
            fs->FreeReg(valueReg);
        FreeExp(target);
        if (!temp)
            return RegExp(valueReg);
        SQInteger reg = fs->AllocReg();
        if (reg != valueReg)
            fs->Emit(OP_MOVE, reg, valueReg);
        return RegExp(reg);
    }
    // Emits the write for an assignable target; any other kind fails.
    void Store(const Exp& target, SQInteger valueReg)
    {
        switch (target.kind)
        {
        case E_LOCAL:
            if (target.a != valueReg)
                fs->Emit(OP_MOVE, target.a, valueReg);
            break;
        case E_OUTER:
            fs->Emit(OP_SETOUTER, target.a, valueReg);
            break;
        case E_FIELD:
            fs->Emit(OP_SET, target.a, target.b, valueReg);
            break;
        case E_FIELDK:
            fs->Emit(OP_SETK, target.a, target.b, valueReg, target.root ? 1 : 0);
            break;
        default:
            Fail("can't assign expression");
        }
    }
    Exp Assignment(Exp& target)
    {
        int op = lex.token;
        if (target.kind != E_LOCAL && target.kind != E_OUTER && target.kind != E_FIELD &&
            target.kind != E_FIELDK)
            Fail("can't assign expression");
        // '<-' creates a new slot, and only a table, class or other object field can have one.
        if (op == TK_NEWSLOT && target.kind != E_FIELD && target.kind != E_FIELDK)
            Fail("can't 'create' a local slot");
        Lex();
        Exp value = Expression();
        if (op == '=')
        {
            // A local is assigned by computing the value straight into its register, with no extra
            // move.
            if (target.kind == E_LOCAL)
            {
                ToReg(value, target.a);
                return RegExp(target.a);
            }
            SQInteger v = ToAnyReg(value);
            Store(target, v);
            return StoreResult(v, target);
        }
        if (op == TK_NEWSLOT)
        {
            SQInteger v = ToAnyReg(value);
            // The last operand tells whether b is a literal index (1) or a register (0).
            if (target.kind == E_FIELDK)
                fs->Emit(OP_NEWSLOT, target.a, target.b, v, 1);
            else
                fs->Emit(OP_NEWSLOT, target.a, target.b, v, 0);
            return StoreResult(v, target);
        }
        uint8_t arith = CompoundOp(op);
        // A compound assignment to a local is a single instruction that reads and writes the
        // local's own register.
        if (target.kind == E_LOCAL)
        {
            SQInteger v = ToAnyReg(value);
            FreeExp(value);
            fs->Emit(arith, target.a, target.a, v);
            return RegExp(target.a);
        }
        // Any other target is read into cur, combined with the value, stored back from cur, and
        // then moved to the lowest free register as the expression's value.
        SQInteger v = ToAnyReg(value);
        SQInteger cur = fs->AllocReg();
        Exp read = target;
        read.root = false;
        if (read.kind == E_OUTER)
            fs->Emit(OP_GETOUTER, cur, read.a);
        else if (read.kind == E_FIELD)
            fs->Emit(OP_GET, cur, read.a, read.b);
        else
            fs->Emit(OP_GETK, cur, read.a, read.b, target.root ? 1 : 0);
        fs->Emit(arith, cur, cur, v);
        Store(target, cur);
        fs->FreeReg(cur);
        if (v != cur)
            fs->FreeReg(v);
        FreeExp(target);
        SQInteger reg = fs->AllocReg();
        if (reg != cur)
            fs->Emit(OP_MOVE, reg, cur);
        return RegExp(reg);
    }

    // '||' binds looser than '&&': each operand of '||' is a whole '&&' chain.
    Exp LogicalOr()
    {
        return ShortCircuitChain(TK_OR, OP_JNZ, [this] { return LogicalAnd(); });
    }
    // the right side of '&&' takes the 'in' and 'instanceof' tests that follow it
    Exp LogicalAnd()
    {
        return ShortCircuitChain(TK_AND, OP_JZ, [this] { return Membership(); });
    }
    // Operators of the same kind are taken left to right, each result becoming the next left side.
    template <class F> Exp ShortCircuitChain(int token, uint8_t jumpOp, F operand)
    {
        Exp e = operand();
        while (lex.token == token)
        {
            Lex();
            e = ShortCircuit(e, jumpOp, operand);
        }
        return e;
    }
    // 'in' and 'instanceof' bind as loosely as '&&' does, each side a whole bitwise expression, as
    // Squirrel 3.0 parses them.
    Exp Membership()
    {
        Exp e = Binary(0);
        while (lex.token == TK_IN || lex.token == TK_INSTANCEOF)
        {
            // In "k in t" the key's register is l and the container's is rr.
            const uint8_t op = lex.token == TK_IN ? OP_IN : OP_INSTANCEOF;
            Lex();
            SQInteger l = ToAnyReg(e);
            Exp r = Binary(0);
            SQInteger rr = ToAnyReg(r);
            FreeExp(r);
            FreeExp(e);
            e = RelocExp(fs->Emit(op, 0, l, rr));
        }
        return e;
    }
    // The left value goes into a fresh register and a jump skips the right side when the left
    // decides the result (JNZ for '||', JZ for '&&'); otherwise the right value overwrites that
    // register, so a || b yields a when a is true and b otherwise.
    template <class F> Exp ShortCircuit(Exp& left, uint8_t jumpOp, F right)
    {
        Discharge(left);
        FreeExp(left);
        SQInteger reg = fs->AllocReg();
        EmitToReg(left, reg);
        SQInteger j = fs->EmitJump(jumpOp, reg);
        fs->FreeReg(reg);
        Exp r = right();
        ToNextReg(r); // lands in reg, freed above
        fs->PatchToHere(j);
        return RegExp(reg);
    }
    // level is the precedence: a higher level binds tighter, from '|' at 0 to '*', '/' and '%' at
    // 7.
    struct BinOp
    {
        int token;
        int level;
        uint8_t op;
    };
    // Any token missing from the table ends a binary expression.
    static const BinOp* FindBinOp(int token)
    {
        // clang-format off
        static const BinOp ops[] = {
            {'|', 0, OP_BOR},
            {'^', 1, OP_BXOR},
            {'&', 2, OP_BAND},
            {TK_EQ, 3, OP_EQ},
            {TK_NE, 3, OP_NE},
            {TK_3WAYSCMP, 3, OP_CMP3},
            {'<', 4, OP_LT},
            {'>', 4, OP_GT},
            {TK_LE, 4, OP_LE},
            {TK_GE, 4, OP_GE},
            {TK_SHIFTL, 5, OP_SHL},
            {TK_SHIFTR, 5, OP_SHR},
            {TK_USHIFTR, 5, OP_USHR},
            {'+', 6, OP_ADD},
            {'-', 6, OP_SUB},
            {'*', 7, OP_MUL},
            {'/', 7, OP_DIV},
            {'%', 7, OP_MOD},
        };
        // clang-format on
        for (const BinOp& b : ops)
            if (b.token == token)
                return &b;
        return nullptr;
    }
    // Arithmetic and comparisons take a number or string literal as right operand directly.
    static bool TakesConstantOperand(uint8_t op) { return op < OP_JLT; }
    // Operators at minLevel or above are taken left to right while the right side parses only
    // tighter ones (level + 1): 1-2-3 becomes (1-2)-3, and in 1+2*3 the right side of '+' takes
    // 2*3 whole.
    Exp Binary(int minLevel)
    {
        Exp left = Unary();
        for (;;)
        {
            const BinOp* op = FindBinOp(lex.token);
            if (!op || op->level < minLevel)
                return left;
            Lex();
            // The left side is placed in a register before the right side is parsed, so it is
            // evaluated first.
            SQInteger l = ToAnyReg(left);
            Exp right = Binary(op->level + 1);
            // A number or string literal on the right goes into the literal pool and x=1 marks b
            // as its index, saving a register; i < 10 is a single LT whose b is the index of 10.
            if (right.kind == E_CONST && TakesConstantOperand(op->op) &&
                (right.constant._type == OT_INTEGER || right.constant._type == OT_FLOAT ||
                 right.constant._type == OT_STRING))
            {
                SQInteger k = fs->Literal(right.constant);
                // A literal index above 0xFFFF does not fit, so the literal is loaded into a
                // register like any other operand.
                if (k <= 0xFFFF)
                {
                    FreeExp(left);
                    left = RelocExp(fs->Emit(op->op, 0, l, k, 1));
                    continue;
                }
            }
            SQInteger r = ToAnyReg(right);
            if (r > l)
            {
                FreeExp(right);
                FreeExp(left);
            }
            else
            {
                FreeExp(left);
                FreeExp(right);
            }
            // The result is left pending, for the caller to choose its register.
            left = RelocExp(fs->Emit(op->op, 0, l, r));
        }
    }
    // Parses the operand as another unary expression, so prefix operators nest: !-x applies '-'
    // first.
    Exp UnaryOp(uint8_t op)
    {
        Lex();
        Exp e = Unary();
        SQInteger r = ToAnyReg(e);
        FreeExp(e);
        return RelocExp(fs->Emit(op, 0, r));
    }
    Exp Unary()
    {
        NestingGuard guard(*this); // prefix operators recurse once per operator
        switch (lex.token)
        {
        case '-':
        {
            Lex();
            // A minus directly before a number literal is folded into a negative constant, unless
            // a postfix such as a call makes the operand something else.
            if (lex.token == TK_INTEGER || lex.token == TK_FLOAT)
            {
                Exp e = Postfix(Factor());
                if (e.kind == E_CONST && e.constant._type == OT_INTEGER)
                    return ConstExp(Value(SQInteger(0u - uint32_t(e.constant.Int()))));
                if (e.kind == E_CONST && e.constant._type == OT_FLOAT)
                    return ConstExp(Value(-e.constant.Float()));
                SQInteger r = ToAnyReg(e);
                FreeExp(e);
                return RelocExp(fs->Emit(OP_NEG, 0, r));
            }
            Exp e = Unary();
            SQInteger r = ToAnyReg(e);
            FreeExp(e);
            return RelocExp(fs->Emit(OP_NEG, 0, r));
        }
        case '!':
            return UnaryOp(OP_NOT);
        case '~':
            return UnaryOp(OP_BNOT);
        case TK_TYPEOF:
            return UnaryOp(OP_TYPEOF);
        case TK_RESUME:
            return UnaryOp(OP_RESUME);
        case TK_CLONE:
            return UnaryOp(OP_CLONE);
        case TK_DELETE:
        {
            Lex();
            Exp e = Postfix(Factor());
            if (e.kind == E_LOCAL || e.kind == E_OUTER)
                Fail("cannot delete an (outer) local");
            if (e.kind != E_FIELD && e.kind != E_FIELDK)
                Fail("can't delete an expression");
            SQInteger key = e.b;
            // DELETE takes the key in a register, so a literal key is loaded into a scratch
            // register first; it is freed before the object's register, keeping the reverse order.
            if (e.kind == E_FIELDK)
            {
                key = fs->AllocReg();
                LoadConst(fs->proto->literals[size_t(e.b)], key);
                fs->FreeReg(key);
            }
            FreeExp(e);
            return RelocExp(fs->Emit(OP_DELETE, 0, e.a, key));
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
        {
            // x of INC holds the step as a signed byte, 1 or -1.
            int delta = lex.token == TK_PLUSPLUS ? 1 : -1;
            Lex();
            Exp e = Unary();
            return Increment(e, delta, false);
        }
        default:
            return Postfix(Factor());
        }
    }
    // Returns the new value for a prefix and the old one for a postfix operator. On a local, a
    // prefix operator changes the register in place, while a postfix one first copies the old
    // value and records that MOVE in postIncMove so DiscardValue can remove it.
    Exp Increment(Exp& target, int delta, bool postfix)
    {
        if (target.kind == E_LOCAL)
        {
            if (!postfix)
            {
                fs->Emit(OP_INC, target.a, target.a, 0, uint8_t(int8_t(delta)));
                return RegExp(target.a);
            }
            SQInteger reg = fs->AllocReg();
            SQInteger move = fs->Emit(OP_MOVE, reg, target.a);
            fs->Emit(OP_INC, target.a, target.a, 0, uint8_t(int8_t(delta)));
            Exp e = RegExp(reg);
            e.postIncMove = move;
            return e;
        }
        if (target.kind != E_OUTER && target.kind != E_FIELD && target.kind != E_FIELDK)
            Fail("can't '++' or '--' an expression");
        // A non-local is read into cur, next = cur + delta is stored back, and the old (postfix)
        // or new (prefix) value is moved to the lowest free register.
        SQInteger cur = fs->AllocReg();
        if (target.kind == E_OUTER)
            fs->Emit(OP_GETOUTER, cur, target.a);
        else if (target.kind == E_FIELD)
            fs->Emit(OP_GET, cur, target.a, target.b);
        else
            fs->Emit(OP_GETK, cur, target.a, target.b, target.root ? 1 : 0);
        SQInteger next = fs->AllocReg();
        fs->Emit(OP_INC, next, cur, 0, uint8_t(int8_t(delta)));
        Store(target, next);
        fs->FreeReg(next);
        fs->FreeReg(cur);
        FreeExp(target);
        SQInteger reg = fs->AllocReg();
        SQInteger src = postfix ? cur : next;
        if (reg != src)
            fs->Emit(OP_MOVE, reg, src);
        return RegExp(reg);
    }

    // Applies '.', '[', '(' and postfix '++'/'--' repeatedly to the expression parsed so far, so
    // a.b[c](d).e chains left to right.
    Exp Postfix(Exp e)
    {
        for (;;)
        {
            switch (lex.token)
            {
            case '.':
            {
                Lex();
                std::string id;
                if (lex.token == TK_CONSTRUCTOR)
                {
                    id = "constructor";
                    Lex();
                }
                else
                {
                    id = ExpectIdentifier();
                }
                // A '.' on a table constant looks the key up at compile time; a missing key fails.
                if (e.kind == E_CONST && e.constant._type == OT_TABLE)
                {
                    Value v;
                    if (!e.constant.Table()->Get(Str(id), v))
                        Fail("invalid constant [" + id + "]");
                    e = ConstExp(v);
                    break;
                }
                // isBase is carried over so that calling base.member keeps the current this
                // instead of using PREPCALL.
                bool isBase = e.isBase;
                SQInteger obj = ToAnyReg(e);
                Exp f;
                f.kind = E_FIELDK;
                f.a = obj;
                f.b = KeyLiteral(Str(id));
                f.isBase = isBase;
                e = f;
                break;
            }
            case '[':
            {
                // An '[' that starts a new line is rejected instead of being read as an index into
                // the previous line's expression.
                if (lex.newlineBefore)
                    Fail("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                Lex();
                SQInteger obj = ToAnyReg(e);
                Exp key = Expression();
                SQInteger k = ToAnyReg(key);
                Expect(']');
                Exp f;
                f.kind = E_FIELD;
                f.a = obj;
                f.b = k;
                e = f;
                break;
            }
            case '(':
            {
                e = Call(e);
                break;
            }
            case TK_PLUSPLUS:
            case TK_MINUSMINUS:
            {
                // A '++' or '--' after a line break belongs to the next statement, so this
                // expression ends here.
                if (lex.newlineBefore)
                    return e;
                int delta = lex.token == TK_PLUSPLUS ? 1 : -1;
                Lex();
                return Increment(e, delta, true);
            }
            default:
                return e;
            }
        }
    }
    // The callee goes to func and the call's this to func+1, then each argument to the next
    // register; OP_CALL's count includes this.
    Exp Call(Exp& callee)
    {
        SQInteger func;
        // A method call such as a.b() uses PREPCALL(K), which fetches the function and sets this
        // to the object in one step.
        if ((callee.kind == E_FIELDK || callee.kind == E_FIELD) && !callee.isBase)
        {
            FreeExp(callee);
            func = fs->AllocReg();
            fs->AllocReg();
            fs->Emit(callee.kind == E_FIELDK ? OP_PREPCALLK : OP_PREPCALL, func, callee.a, callee.b,
                     callee.root ? 1 : 0);
        }
        else
        {
            func = ToNextReg(callee);
            SQInteger self = fs->AllocReg();
            // For a plain call, or a call through base, this is the caller's own this in register
            // 0.
            fs->Emit(OP_MOVE, self, 0);
        }
        Lex();
        // arguments may go without commas between them, as in 3.0: "f(1 2)" passes two
        SQInteger nargs = 1;
        while (lex.token != ')')
        {
            Exp arg = Expression();
            ToNextReg(arg);
            nargs++;
            if (lex.token == ',')
            {
                Lex();
                if (lex.token == ')')
                    Fail("expression expected, found ')'");
            }
        }
        Lex();
        // nargs counts this too, so at most 254 explicit arguments are allowed.
        if (nargs > 255)
            Fail("too many arguments");
        Exp result = RegExp(func);
        result.callPc = fs->Emit(OP_CALL, func, nargs);
        // All argument registers are released; the call's result replaces the callee in func.
        fs->freeReg = func + 1;
        return result;
    }
    // 3.0 returns by a tail call when the call is the last instruction before the return: in a nested
    // function, outside try blocks, and not through '?:', '&&', '||' or parentheses.
    void MarkTailCall(const Exp& e)
    {
        // fs->parent excludes the main function, activeTraps must be 0 so an enclosing try still
        // applies, and callPc must be the last pc so nothing runs between the call and the return.
        if (fs->parent && fs->activeTraps == 0 && e.callPc >= 0 && e.callPc == fs->Pc() - 1)
            fs->At(e.callPc).op = OP_TAILCALL;
    }

    static Exp VariableExp(ExpKind kind, SQInteger index)
    {
        Exp e;
        e.kind = kind;
        e.a = index;
        return e;
    }
    // An enum's name stands only before one of its members.
    Exp EnumMember(const std::string& enumName, const Value& members)
    {
        Expect('.');
        const std::string member = ExpectIdentifier();
        Value v;
        if (!members.Table()->Get(Str(member), v))
            Fail("invalid constant [" + enumName + "." + member + "]");
        return ConstExp(v);
    }
    // A name is looked up as a local, then an outer, then a constant; otherwise it becomes a key
    // of this (register 0) with the root flag set.
    Exp Identifier(const std::string& id)
    {
        Value name = Str(id);
        SQInteger reg = fs->FindLocal(name);
        if (reg >= 0)
            return VariableExp(E_LOCAL, reg);
        SQInteger outer = fs->FindOuter(name);
        if (outer >= 0)
            return VariableExp(E_OUTER, outer);
        Value constant;
        if (ss->constTable.Table()->Get(name, constant))
            return ConstExp(constant);
        Exp e;
        e.kind = E_FIELDK;
        e.a = 0;
        e.b = KeyLiteral(name);
        e.root = true;
        return e;
    }

    Exp Factor()
    {
        switch (lex.token)
        {
        case TK_STRING_LITERAL:
        {
            Exp e = ConstExp(Str(lex.text));
            Lex();
            return e;
        }
        case TK_INTEGER:
        {
            Exp e = ConstExp(Value(lex.intValue));
            Lex();
            return e;
        }
        case TK_FLOAT:
        {
            Exp e = ConstExp(Value(lex.floatValue));
            Lex();
            return e;
        }
        case TK_TRUE:
        case TK_FALSE:
        {
            Exp e = ConstExp(Value(lex.token == TK_TRUE));
            Lex();
            return e;
        }
        case TK_NULL:
            Lex();
            return ConstExp(Value());
        case TK_IDENTIFIER:
        {
            std::string id = lex.text;
            Lex();
            Exp e = Identifier(id);
            // An identifier naming a table constant is an enum, and must be followed by '.member'.
            if (e.kind == E_CONST && e.constant._type == OT_TABLE)
                return EnumMember(id, e.constant);
            return e;
        }
        case TK_THIS:
            // 'this' is the function's first local, assignable like any other
            Lex();
            return VariableExp(E_LOCAL, 0);
        case TK_BASE:
        {
            Lex();
            // base is fetched into a fresh register; isBase keeps a later call from rebinding this
            // to it.
            SQInteger reg = fs->AllocReg();
            fs->Emit(OP_GETBASE, reg);
            Exp e = RegExp(reg);
            e.isBase = true;
            return e;
        }
        case TK_DOUBLE_COLON:
        {
            Lex();
            // '::name' reads from the root table directly, held in a register, so no root flag is
            // needed.
            SQInteger reg = fs->AllocReg();
            fs->Emit(OP_GETROOT, reg);
            std::string id = ExpectIdentifier();
            Exp e;
            e.kind = E_FIELDK;
            e.a = reg;
            e.b = KeyLiteral(Str(id));
            return e;
        }
        case '(':
        {
            Lex();
            Exp e = Expression();
            while (lex.token == ',')
            { // comma expression: value of the last
                Lex();
                Discharge(e);
                // A pending instruction is only emitted once it gets a register; the value is then
                // dropped.
                if (e.kind == E_RELOC)
                    ToNextReg(e);
                FreeExp(e);
                e = Expression();
            }
            Expect(')');
            Discharge(e);
            // Parentheses stop a call from being turned into a tail call.
            e.callPc = -1;
            return e;
        }
        case '[':
            return ArrayLiteral();
        case '{':
        {
            Lex();
            SQInteger reg = fs->AllocReg();
            TableLiteral(reg, '}');
            return RegExp(reg);
        }
        case TK_FUNCTION:
        {
            Lex();
            return FunctionExp("", false);
        }
        case '@':
        {
            Lex();
            return FunctionExp("", true);
        }
        case TK_CLASS:
        {
            Lex();
            return ClassExp();
        }
        case '-':
        case '!':
        case '~':
        case TK_TYPEOF:
        case TK_RESUME:
        case TK_CLONE:
        case TK_DELETE:
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
            return Unary();
        default:
            Fail("expression expected");
        }
    }
    // Each element is appended in source order and commas between elements are optional.
    // NEWARRAY's b is patched afterwards with the element count, capped at 0xFFFF.
    Exp ArrayLiteral()
    {
        Lex();
        SQInteger reg = fs->AllocReg();
        SQInteger pc = fs->Emit(OP_NEWARRAY, reg, 0);
        SQInteger count = 0;
        while (lex.token != ']')
        {
            Exp v = Expression();
            SQInteger r = ToAnyReg(v);
            fs->Emit(OP_APPEND, reg, r);
            FreeExp(v);
            count++;
            if (lex.token == ',')
                Lex();
        }
        Lex();
        fs->At(pc).b = uint16_t(count > 0xFFFF ? 0xFFFF : count);
        return RegExp(reg);
    }
    // Members of a table literal or a class body, added to the object in register obj.
    // A table literal's table is made sized for its keys, which decides the order a foreach walks them in.
    void TableLiteral(SQInteger reg, int terminator)
    {
        SQInteger pc = fs->Emit(OP_NEWTABLE, reg);
        SQInteger keys = TableOrClassBody(reg, ',', terminator, false);
        // The slot count is capped at 0xFFFF to fit the operand.
        fs->At(pc).b = uint16_t(keys < 0xFFFF ? keys : 0xFFFF);
    }
    // Returns how many slots the body declares.
    SQInteger TableOrClassBody(SQInteger obj, int separator, int terminator, bool isClass)
    {
        SQInteger keys = 0;
        while (lex.token != terminator)
        {
            keys++;
            bool hasAttrs = false;
            bool isStatic = false;
            SQInteger attrReg = -1;
            // Attributes in a class body go into a table built in the register allocated before
            // the key's.
            if (isClass && lex.token == TK_ATTR_OPEN)
            {
                Lex();
                attrReg = fs->AllocReg();
                TableLiteral(attrReg, TK_ATTR_CLOSE);
                hasAttrs = true;
            }
            if (isClass && lex.token == TK_STATIC)
            {
                isStatic = true;
                Lex();
            }
            SQInteger keyReg = fs->AllocReg();
            Exp value;
            switch (lex.token)
            {
            case TK_FUNCTION:
            case TK_CONSTRUCTOR:
            {
                bool ctor = lex.token == TK_CONSTRUCTOR;
                Lex();
                std::string name = ctor ? "constructor" : ExpectIdentifier();
                LoadConst(Str(name), keyReg);
                value = FunctionExp(name, false);
                break;
            }
            case '[':
            {
                Lex();
                Exp k = Expression();
                ToReg(k, keyReg);
                Expect(']');
                Expect('=');
                value = Expression();
                break;
            }
            case TK_STRING_LITERAL:
                // In a class body a quoted key is not accepted; it falls through to
                // ExpectIdentifier, which fails.
                if (!isClass)
                {
                    LoadConst(Str(lex.text), keyReg);
                    Lex();
                    Expect(':');
                    value = Expression();
                    break;
                }
                [[fallthrough]];
            default:
            {
                std::string id = ExpectIdentifier();
                LoadConst(Str(id), keyReg);
                Expect('=');
                value = Expression();
            }
            }
            SQInteger v = ToAnyReg(value);
            // Flag 1 says an attribute table was built for this member and flag 2 marks it static.
            if (isClass)
                fs->Emit(OP_NEWMEMBER, obj, keyReg, v, (hasAttrs ? 1 : 0) | (isStatic ? 2 : 0));
            else
                fs->Emit(OP_NEWSLOT, obj, keyReg, v, 0);
            FreeExp(value);
            fs->FreeReg(keyReg);
            if (attrReg >= 0)
                fs->FreeReg(attrReg);
            // The separator is optional: ',' in tables, ';' in classes.
            if (lex.token == separator)
                Lex();
        }
        // Consumes the terminator.
        Lex();
        return keys;
    }
    Exp ClassExp()
    {
        SQInteger baseReg = NO_REG, attrReg = NO_REG;
        Exp baseExp;
        if (lex.token == TK_EXTENDS)
        {
            Lex();
            baseExp = Expression();
            baseReg = ToNextReg(baseExp);
        }
        if (lex.token == TK_ATTR_OPEN)
        {
            Lex();
            attrReg = fs->AllocReg();
            TableLiteral(attrReg, TK_ATTR_CLOSE);
        }
        Expect('{');
        // The attribute and base registers are released, in reverse order, before the class
        // register is taken, so the class may reuse them while OP_CLASS still reads them; NO_REG
        // marks either one as absent.
        if (attrReg != NO_REG)
            fs->FreeReg(attrReg);
        if (baseReg != NO_REG)
            fs->FreeReg(baseReg);
        SQInteger reg = fs->AllocReg();
        fs->Emit(OP_CLASS, reg, baseReg, attrReg);
        TableOrClassBody(reg, ';', '}', true);
        return RegExp(reg);
    }

    // ---- functions
    Exp FunctionExp(const std::string& name, bool lambda)
    {
        SQInteger target = fs->AllocReg();
        SQInteger firstDefault = fs->freeReg;
        Expect('(');
        // The child state gets the current one as parent, through which names of enclosing
        // functions are found as outers.
        auto child = std::make_unique<SQFuncState>(ss, fs, sourceName);
        child->proto->name = name.empty() ? Value() : Str(name); // an anonymous function has no name
        child->DeclareLocal(Str("this"));
        SQInteger ndefaults = 0;
        while (lex.token != ')')
        {
            if (lex.token == TK_VARPARAMS)
            {
                if (ndefaults > 0)
                    Fail("function with default parameters cannot have variable number of parameters");
                child->proto->varParams = true;
                Lex();
                if (lex.token != ')')
                    Expected(')');
                break;
            }
            std::string param = ExpectIdentifier();
            child->DeclareLocal(Str(param));
            if (lex.token == '=')
            {
                Lex();
                Exp d = Expression();
                ToNextReg(d);
                ndefaults++;
            }
            else if (ndefaults > 0)
            {
                Fail("expected '='");
            }
            if (lex.token == ',')
                Lex();
            else if (lex.token != ')')
                Fail("expected ')' or ','");
        }
        Lex();
        // nparams counts this plus each named parameter.
        child->proto->nparams = child->ActiveLocals();
        child->proto->ndefaults = ndefaults;
        // vargv is declared after nparams is counted, so it is a local and not a parameter.
        if (child->proto->varParams)
            child->DeclareLocal(Str("vargv"));
        SQFuncState* parentFs = fs;
        std::vector<LoopTarget> savedLoops;
        // The enclosing function's loops are set aside, so break and continue inside the nested
        // function cannot reach them.
        savedLoops.swap(loops);
        fs = child.get();
        // a lambda's body is no statement: the line table has only the entry of its end
        if (lambda)
        {
            Exp body = Expression();
            // A lambda's body is a single expression whose value is returned, and it may end in a
            // tail call.
            MarkTailCall(body);
            SQInteger r = ToAnyReg(body);
            fs->Emit(OP_RETURN, r, 0, 0, 1);
        }
        else
        {
            Statement();
        }
        // The implicit return belongs to the line where the body ends. 3.0 puts that return in place of a
        // close of outers just before it, so the line starts there.
        const SQInteger endLine = lex.newlineBefore ? lex.prevLine : lex.line;
        const bool closes = fs->Pc() > 0 && fs->At(fs->Pc() - 1).op == OP_CLOSE;
        fs->LineEntry(closes ? fs->Pc() - 1 : fs->Pc(), endLine);
        fs->line = endLine;
        fs->Emit(OP_RETURN, 0, 0, 0, 0);
        // simpleCall is set only for functions with no variable arguments that do not yield.
        fs->proto->simpleCall = !fs->proto->varParams && !fs->proto->generator;
        fs->Finish();
        fs = parentFs;
        loops.swap(savedLoops);
        SQInteger index = SQInteger(fs->proto->functions.size());
        fs->proto->functions.push_back(child->protoValue);
        fs->Emit(OP_CLOSURE, target, index, firstDefault);
        // The default values' registers are released; only the closure stays.
        fs->freeReg = target + 1;
        return RegExp(target);
    }

    // ---- statements
    void MarkStatementLine()
    {
        // code is credited to the line where its statement starts, also when a statement's last instructions
        // are emitted after the lexer has moved on to the next line
        fs->StatementStarts(lex.line);
        // With debug info on, each statement except a block or an empty one also gets an OP_LINE
        // instruction carrying its line.
        if (ss->debugInfo && lex.token != '{' && lex.token != ';')
        {
            SQInteger pc = fs->Emit(OP_LINE);
            fs->At(pc).sbx = int32_t(lex.line);
        }
    }
    void Statement()
    {
        NestingGuard guard(*this);
        MarkStatementLine();
        switch (lex.token)
        {
        case ';':
            Lex();
            break;
        case TK_IF:
            IfStatement();
            break;
        case TK_WHILE:
            WhileStatement();
            break;
        case TK_DO:
            DoWhileStatement();
            break;
        case TK_FOR:
            ForStatement();
            break;
        case TK_FOREACH:
            ForeachStatement();
            break;
        case TK_SWITCH:
            SwitchStatement();
            break;
        case TK_LOCAL:
            LocalStatement();
            break;
        case TK_RETURN:
        case TK_YIELD:
        {
            bool yield = lex.token == TK_YIELD;
            // A single yield anywhere in the body makes the whole function a generator.
            if (yield)
                fs->proto->generator = true;
            Lex();
            if (!IsEndOfStatement())
            {
                Exp e = Expression();
                // Of a comma list only the last value is returned; the earlier ones are evaluated
                // and their registers freed.
                while (lex.token == ',')
                {
                    Lex();
                    FreeExp(e);
                    e = Expression();
                }
                if (!yield)
                    MarkTailCall(e);
                SQInteger r = ToAnyReg(e);
                fs->Emit(yield ? OP_YIELD : OP_RETURN, r, 0, 0, 1);
                FreeExp(e);
            }
            else
            {
                fs->Emit(yield ? OP_YIELD : OP_RETURN, 0, 0, 0, 0);
            }
            break;
        }
        case TK_BREAK:
        case TK_CONTINUE:
        {
            bool isBreak = lex.token == TK_BREAK;
            LoopTarget* target = nullptr;
            // The innermost target is found first; a continue skips switches.
            for (size_t i = loops.size(); i-- > 0;)
            {
                if (isBreak || !loops[i].isSwitch)
                {
                    target = &loops[i];
                    break;
                }
            }
            if (!target)
                Fail(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
            // Traps pushed since the loop began are popped before jumping out of it.
            if (fs->activeTraps > target->traps)
                fs->Emit(OP_POPTRAP, 0, fs->activeTraps - target->traps);
            // Locals declared inside the loop that closures captured are closed before jumping
            // out.
            if (fs->AnyCapturedFrom(target->localCount))
                fs->Emit(OP_CLOSE, target->localCount);
            SQInteger j = fs->EmitJump(OP_JMP);
            (isBreak ? target->breaks : target->continues).push_back(j);
            Lex();
            break;
        }
        case TK_FUNCTION:
            FunctionStatement();
            break;
        case TK_CLASS:
            ClassStatement();
            break;
        case TK_ENUM:
            EnumStatement();
            break;
        case TK_CONST:
            ConstStatement();
            break;
        case '{':
        {
            Lex();
            SQInteger count = fs->ActiveLocals();
            Statements();
            Expect('}');
            EndScope(count);
            break;
        }
        case TK_TRY:
            TryStatement();
            break;
        case TK_THROW:
        {
            Lex();
            Exp e = Expression();
            SQInteger r = ToAnyReg(e);
            fs->Emit(OP_THROW, r);
            FreeExp(e);
            break;
        }
        default:
            ExpressionStatement();
            break;
        }
        // Each statement ends with the free register back at the top of the locals, releasing any
        // temporaries it left.
        fs->freeReg = fs->ActiveLocals();
    }
    void Statements()
    {
        // the end of the source is not a way out: the statement there reports the missing expression
        while (lex.token != '}' && lex.token != TK_DEFAULT && lex.token != TK_CASE)
        {
            Statement();
            if (prevToken != '}' && prevToken != ';')
                OptionalSemicolon();
        }
    }
    // Closes captured locals declared since localCount, then takes them out of scope.
    void EndScope(SQInteger localCount)
    {
        if (fs->AnyCapturedFrom(localCount))
            fs->Emit(OP_CLOSE, localCount);
        fs->RemoveLocalsAbove(localCount);
    }
    void ScopedStatement()
    {
        SQInteger count = fs->ActiveLocals();
        Statement();
        EndScope(count);
    }
    // Evaluates each comma-separated expression for its effects only.
    void ExpressionStatement()
    {
        Exp e = Expression();
        DiscardValue(e);
        while (lex.token == ',')
        {
            Lex();
            Exp next = Expression();
            DiscardValue(next);
        }
    }
    // For a postfix '++' on a local whose result is unused, the MOVE of the old value and the INC
    // are the last two instructions; the INC is copied over the MOVE and the last instruction
    // removed, leaving only the increment.
    void DiscardValue(Exp& e)
    {
        if (e.postIncMove >= 0 && e.postIncMove == fs->Pc() - 2)
        {
            fs->At(e.postIncMove) = fs->At(fs->Pc() - 1);
            fs->proto->code.pop_back();
        }
        else if (e.kind == E_FIELD || e.kind == E_FIELDK || e.kind == E_OUTER || e.kind == E_RELOC)
        {
            ToNextReg(e);
        }
        // Any register the value took is released.
        fs->freeReg = fs->ActiveLocals();
    }
    void Condition(SQInteger& jumpIfFalse)
    {
        Expect('(');
        Exp c = Expression();
        Expect(')');
        jumpIfFalse = JumpIfFalse(c);
    }
    // An "else if" continues the chain in this loop instead of nesting a statement, so a long chain
    // compiles flat; the code is the same as the nested form's. What may follow each branch on the same
    // line is as strict as 3.0's: after the then-branch only '}', 'else' or an end of statement; after the
    // else-branch an end of statement, checked once for every branch of the chain the nested form closes.
    void IfStatement()
    {
        std::vector<SQInteger> ends;
        size_t elseBranches = 0;
        for (;;)
        {
            Lex();
            SQInteger jf;
            Condition(jf);
            ScopedStatement();
            // After the then-branch, a '}' or 'else' needs no semicolon.
            if (lex.token != '}' && lex.token != TK_ELSE)
                OptionalSemicolon();
            if (lex.token != TK_ELSE)
            {
                fs->PatchToHere(jf);
                break;
            }
            // A taken branch jumps past the rest of the chain; every such jump is patched at the
            // end.
            ends.push_back(fs->EmitJump(OP_JMP));
            fs->PatchToHere(jf);
            Lex();
            elseBranches++;
            if (lex.token != TK_IF)
            {
                ScopedStatement();
                break;
            }
            // The next 'if' of the chain gets its own statement line, as a nested statement would.
            MarkStatementLine();
        }
        for (size_t i = 0; i < elseBranches; i++)
            OptionalSemicolon();
        fs->PatchListToHere(ends);
    }
    void BeginLoop(bool isSwitch)
    {
        loops.push_back({{}, {}, fs->ActiveLocals(), fs->activeTraps, isSwitch});
    }
    // Continue jumps go to continueTarget and break jumps to the current pc, the first instruction
    // after the construct.
    void EndLoop(SQInteger continueTarget)
    {
        LoopTarget& l = loops.back();
        for (SQInteger pc : l.continues)
            fs->PatchJump(pc, continueTarget);
        fs->PatchListToHere(l.breaks);
        loops.pop_back();
    }
    // The condition is compiled once, cut, and placed after the body: JMP to the condition, the
    // body, then the condition with a jump back to the body while it is true.
    void WhileStatement()
    {
        const SQInteger loopLine = fs->line;
        Lex();
        Expect('(');
        SQInteger condStart = fs->Pc();
        size_t lines = fs->proto->lines.size();
        Exp c = Expression();
        // The jump's offset inside the cut block, so LoopTail can find it after the block moves.
        SQInteger jump = JumpIf(c, true) - condStart;
        std::vector<SQInstruction> condition = CutCode(condStart, lines);
        Expect(')');
        SQInteger toCondition = fs->EmitJump(OP_JMP);
        SQInteger bodyStart = fs->Pc();
        BeginLoop(false);
        ScopedStatement();
        // A continue jumps to the condition.
        SQInteger cont = fs->Pc();
        LoopTail(toCondition, bodyStart, condition, jump, loopLine);
        EndLoop(cont);
    }
    // The body runs first; the condition then jumps out when false, and an unconditional jump
    // returns to the body otherwise. A continue goes to the condition.
    void DoWhileStatement()
    {
        Lex();
        SQInteger start = fs->Pc();
        BeginLoop(false);
        ScopedStatement();
        Expect(TK_WHILE);
        SQInteger cond = fs->Pc();
        SQInteger jf;
        Condition(jf);
        fs->PatchJump(fs->EmitJump(OP_JMP), start);
        fs->PatchToHere(jf);
        EndLoop(cond);
    }
    void ForStatement()
    {
        const SQInteger loopLine = fs->line;
        Lex();
        // Locals declared in the init part stay in scope for the whole loop and end after it.
        SQInteger count = fs->ActiveLocals();
        Expect('(');
        if (lex.token == TK_LOCAL)
            LocalStatement();
        else if (lex.token != ';')
            ExpressionStatement();
        Expect(';');
        SQInteger condStart = fs->Pc();
        size_t lines = fs->proto->lines.size();
        // -1 marks a loop with no condition, which LoopTail closes with an unconditional jump
        // back.
        SQInteger jump = -1;
        if (lex.token != ';')
        {
            Exp c = Expression();
            jump = JumpIf(c, true) - condStart;
        }
        std::vector<SQInstruction> condition = CutCode(condStart, lines);
        Expect(';');
        SQInteger incrStart = fs->Pc();
        lines = fs->proto->lines.size();
        if (lex.token != ')')
            ExpressionStatement();
        Expect(')');
        std::vector<SQInstruction> incr = CutCode(incrStart, lines);
        // without a condition the body starts the loop, as in 3.0
        SQInteger toCondition = condition.empty() ? -1 : fs->EmitJump(OP_JMP);
        SQInteger bodyStart = fs->Pc();
        BeginLoop(false);
        ScopedStatement();
        // A continue jumps to the increment, which is followed by the condition.
        SQInteger cont = AppendCode(incr);
        LoopTail(toCondition, bodyStart, condition, jump, loopLine);
        EndLoop(cont);
        EndScope(count);
    }
    // Four hidden or named locals hold the container, the iterator, the key and the value.
    // OP_FOREACH advances the iterator and jumps to the loop end when the container is exhausted;
    // the body ends with a jump back to it.
    void ForeachStatement()
    {
        Lex();
        Expect('(');
        std::string keyName, valName = ExpectIdentifier();
        if (lex.token == ',')
        {
            Lex();
            keyName = valName;
            // With two names the first is the key and the second the value.
            valName = ExpectIdentifier();
        }
        Expect(TK_IN);
        SQInteger count = fs->ActiveLocals();
        Exp c = Expression();
        Expect(')');
        SQInteger container = ToNextReg(c);
        fs->DeclareLocal(Str("@container"));
        SQInteger iter = fs->DeclareLocal(Str("@ITERATOR@"));
        fs->DeclareLocal(Str(keyName.empty() ? "@INDEX@" : keyName));
        fs->DeclareLocal(Str(valName));
        // the key and value start null too, so a failing first step never shows an earlier loop's values
        fs->Emit(OP_LOADNULL, iter, 3);
        // listings of the frame's locals show the iterator, the value, then the index, as 3.0 lists them
        fs->ListLocalFirst(iter);
        SQInteger start = fs->EmitJump(OP_FOREACH, container);
        // the step's errors name the foreach line: the body's first entry goes one instruction later
        fs->heldLinePc = fs->Pc();
        BeginLoop(false);
        ScopedStatement();
        fs->PatchJump(fs->EmitJump(OP_JMP), start);
        fs->PatchToHere(start);
        // A continue jumps straight back to OP_FOREACH for the next step.
        EndLoop(start);
        EndScope(count);
    }
    // The switch value is held in a hidden local, compared with each case value in turn by OP_EQ;
    // a failed test jumps to the next case's test.
    void SwitchStatement()
    {
        Lex();
        Expect('(');
        Exp e = Expression();
        Expect(')');
        Expect('{');
        SQInteger switchLocals = fs->ActiveLocals();
        SQInteger value = ToNextReg(e);
        // Giving the register back and declaring a local turns the value's temporary register into
        // the local @switch.
        fs->freeReg--;
        fs->DeclareLocal(Str("@switch"));
        SQInteger nextTest = -1, fallThrough = -1;
        BeginLoop(true);
        while (lex.token == TK_CASE)
        {
            Lex();
            // From the second case on, the previous body jumps over this test into this body
            // (fall-through), and the previous failed test lands here.
            if (nextTest >= 0)
            {
                fallThrough = fs->EmitJump(OP_JMP);
                fs->PatchToHere(nextTest);
            }
            Exp cv = Expression();
            SQInteger r = ToAnyReg(cv);
            FreeExp(cv);
            SQInteger t = fs->AllocReg();
            fs->Emit(OP_EQ, t, value, r);
            // The comparison's register is released before the jump is emitted; the jump still
            // reads it.
            fs->FreeReg(t);
            nextTest = fs->EmitJump(OP_JZ, t);
            Expect(':');
            if (fallThrough >= 0)
                fs->PatchToHere(fallThrough);
            SQInteger count = fs->ActiveLocals();
            Statements();
            EndScope(count);
        }
        // the last case's body runs on into the default's, with no jump between them (as in 3.0)
        if (nextTest >= 0)
            fs->PatchToHere(nextTest);
        if (lex.token == TK_DEFAULT)
        {
            Lex();
            Expect(':');
            SQInteger count = fs->ActiveLocals();
            Statements();
            EndScope(count);
        }
        Expect('}');
        // Break jumps go to the end of the switch.
        EndLoop(fs->Pc());
        EndScope(switchLocals);
    }
    void LocalStatement()
    {
        Lex();
        if (lex.token == TK_FUNCTION)
        {
            Lex();
            std::string name = ExpectIdentifier();
            // the local comes into scope after the function is built: inside its own body the name is looked
            // up like any other global
            FunctionExp(name, false); // built in the register the local then takes
            // Giving the register back and declaring the local turns the closure's register into
            // the local's slot.
            fs->freeReg--;
            fs->DeclareLocal(Str(name));
            return;
        }
        do
        {
            std::string name = ExpectIdentifier();
            if (lex.token == '=')
            {
                Lex();
                // A literal initializer takes the slot as soon as it is read, so a frame that is full is
                // reported there rather than at the token after it.
                const int t = lex.token;
                const bool literal = t == TK_INTEGER || t == TK_FLOAT || t == TK_STRING_LITERAL ||
                                     t == TK_NULL || t == TK_TRUE || t == TK_FALSE;
                if (literal && fs->freeReg >= SQFuncState::kMaxStackSlots)
                    throw SQTooManyLocals();
                Exp e = Expression();
                ToNextReg(e);
            }
            else
            {
                fs->Emit(OP_LOADNULL, fs->AllocReg(), 1);
            }
            // The value's register becomes the new local's register, so each name in "local a = 1,
            // b" takes the next slot in turn.
            fs->freeReg--;
            fs->DeclareLocal(Str(name));
            if (lex.token != ',')
                break;
            Lex();
        } while (true);
    }
    // The object a declaration like "function a::b::c()" or "class a.b" adds its slot to; lastName gets the
    // slot.
    Exp DeclarationTarget(std::string& lastName)
    {
        lastName = ExpectIdentifier();
        if (lex.token != TK_DOUBLE_COLON && lex.token != '.')
            return RegExp(0);
        // The first name is resolved like any other identifier; each further name is read as a key
        // of the object before it.
        Exp cur = Identifier(lastName);
        for (;;)
        {
            Lex();
            std::string next = ExpectIdentifier();
            SQInteger r = ToAnyReg(cur);
            if (lex.token != TK_DOUBLE_COLON && lex.token != '.')
            {
                lastName = next;
                return RegExp(r);
            }
            FreeExp(cur);
            Exp f;
            f.kind = E_FIELDK;
            f.a = r;
            f.b = KeyLiteral(Str(next));
            cur = f;
        }
    }
    void FunctionStatement()
    {
        Lex();
        std::string name;
        Exp obj = DeclarationTarget(name);
        SQInteger objReg = obj.a;
        // The slot name goes into the literal pool, so NEWSLOT's flag 1 marks the key as a literal
        // index.
        SQInteger key = KeyLiteral(Str(name));
        Exp f = FunctionExp(name, false);
        SQInteger v = ToAnyReg(f);
        fs->Emit(OP_NEWSLOT, objReg, key, v, 1);
    }
    // The name is any expression that ends in a slot ("A", "::A", "A.B", "A[1]"), as 3.0 parses it; the
    // class becomes that slot.
    void ClassStatement()
    {
        Lex();
        Exp target = Postfix(Factor());
        if (target.kind == E_LOCAL || target.kind == E_OUTER)
            Fail("cannot create a class in a local with the syntax(class <local>)");
        if (target.kind != E_FIELD && target.kind != E_FIELDK)
            Fail("invalid class name");
        Exp c = ClassExp();
        SQInteger v = ToAnyReg(c);
        // The key operand is a literal index for E_FIELDK (flag 1) and a register for E_FIELD
        // (flag 0).
        fs->Emit(OP_NEWSLOT, target.a, target.b, v, target.kind == E_FIELDK ? 1 : 0);
    }
    // Accepts only an optionally negated number literal or a string literal; a negated string
    // fails.
    Value ConstantValue()
    {
        bool negative = false;
        if (lex.token == '-')
        {
            negative = true;
            Lex();
        }
        Value v;
        switch (lex.token)
        {
        case TK_INTEGER:
            v = Value(negative ? SQInteger(0u - uint32_t(lex.intValue)) : lex.intValue);
            break;
        case TK_FLOAT:
            v = Value(negative ? -lex.floatValue : lex.floatValue);
            break;
        case TK_STRING_LITERAL:
            if (negative)
                Fail("scalar expected : integer,float");
            v = Str(lex.text);
            break;
        default:
            Fail(negative ? "scalar expected : integer,float" : "scalar expected : integer,float or string");
        }
        Lex();
        return v;
    }
    // The constant goes into the shared constant table at compile time; Identifier then replaces
    // later uses of the name with its value.
    void ConstStatement()
    {
        Lex();
        std::string name = ExpectIdentifier();
        Expect('=');
        Value v = ConstantValue();
        ss->constTable.Table()->NewSlot(Str(name), v);
    }
    void EnumStatement()
    {
        Lex();
        std::string name = ExpectIdentifier();
        Value table = SQTable::Create(ss);
        Expect('{');
        // Entries without a value count on their own: an explicit value never moves the counter.
        SQInteger unvalued = 0;
        while (lex.token != '}')
        {
            std::string key = ExpectIdentifier();
            Value v;
            if (lex.token == '=')
            {
                Lex();
                v = ConstantValue();
            }
            else
            {
                v = Value(unvalued++);
            }
            table.Table()->NewSlot(Str(key), v);
            if (lex.token == ',')
                Lex();
        }
        Lex();
        ss->constTable.Table()->NewSlot(Str(name), table);
    }
    // OP_PUSHTRAP names the register a caught value arrives in, the first one above the locals,
    // and jumps to the catch block; the body runs with one more active trap and pops it on normal
    // exit.
    void TryStatement()
    {
        Lex();
        SQInteger catchReg = fs->ActiveLocals();
        SQInteger trap = fs->EmitJump(OP_PUSHTRAP, catchReg);
        fs->activeTraps++;
        // With no temporary above the locals, one register is allocated and freeReg put back to
        // catchReg.
        if (fs->freeReg <= catchReg)
            fs->AllocReg(), fs->freeReg = catchReg;
        ScopedStatement();
        fs->activeTraps--;
        // On normal exit the trap is popped and the catch block is jumped over.
        fs->Emit(OP_POPTRAP, 0, 1);
        SQInteger jend = fs->EmitJump(OP_JMP);
        fs->PatchToHere(trap);
        Expect(TK_CATCH);
        Expect('(');
        std::string name = ExpectIdentifier();
        Expect(')');
        SQInteger count = fs->ActiveLocals();
        // The caught value becomes a new local in catchReg, in scope only for the catch statement.
        fs->DeclareLocal(Str(name));
        Statement();
        EndScope(count);
        fs->PatchToHere(jend);
    }
};

} // namespace

// Builds a compiler for one source text and compiles it into proto, or fills error and returns
// false.
bool SQCompile(SQVM* vm, const char* source, SQInteger size, const char* sourceName, Value& proto,
               SQCompileError& error)
{
    Compiler compiler(vm, source, size, sourceName);
    return compiler.Compile(proto, error);
}
