/*
 * Tests GLSL program handling. This covers building a program from vertex and fragment strings,
 * splitting one source at its //!!FS marker, binding with a record of the current program, and
 * uniform setters that skip values they believe are already set. Records come from Build, which
 * names each one test so log lines can be matched, and go back through ShaderRelease when their
 * ProgramPtr ends. Raw GL queries read what the driver actually holds, so each test checks the
 * library's bookkeeping against the program's real state. The last test loads every shipped
 * program on each vertex path it is listed for.
 */
#include "opengl/ShaderProgram.h"

#include "ShippedShaders.h"
#include "support/LogCapture.h"
#include "support/gl/GLDrawTest.h"

#include <GL/glew.h>

#include <cstring>
#include <memory>

namespace
{
// Reads its colour from the va_color attribute, which the link is expected to place at location 1.
const char* const kVertex = "#version 120\nattribute vec4 va_color;\nvarying vec4 c;\n"
                            "void main() { gl_Position = gl_Vertex; c = va_color; }\n";
// Starts with the //!!FS marker and feeds scale and all three samplers into the output, so the
// linker keeps every one of them as an active uniform.
const char* const kFragment = "//!!FS\n#version 120\nuniform sampler2D Tex0;\nuniform sampler2D Tex2;\n"
                              "uniform sampler2D Tex3;\nuniform float scale;\nvarying vec4 c;\n"
                              "void main() { gl_FragColor = c * scale * texture2D(Tex0, vec2(0.5)) "
                              "* texture2D(Tex2, vec2(0.5)) * texture2D(Tex3, vec2(0.5)); }\n";

// Records outside the file table are freed by their one release.
struct ProgramDeleter
{
    void operator()(ShaderProgram* program) const { ShaderRelease(program); }
};
using ProgramPtr = std::unique_ptr<ShaderProgram, ProgramDeleter>;

ProgramPtr Build(const char* vertex, const char* fragment)
{
    // The record is allocated with new and freed by ShaderRelease through ProgramDeleter. The
    // build's result is not checked here, so callers inspect the program themselves.
    ProgramPtr program(new ShaderProgram);
    program->name = "test";
    Set_ShaderProgram_FromStrings(program.get(), vertex, fragment);
    return program;
}

GLint UsedProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Reads the unit a sampler is set to; -1 stays if the query writes nothing.
GLint SamplerUnit(const ShaderProgram& program, const char* name)
{
    GLint unit = -1;
    glGetUniformiv(program.program, glGetUniformLocation(program.program, name), &unit);
    return unit;
}

GLint LinkStatus(const ShaderProgram& program)
{
    GLint status = 0;
    glGetProgramiv(program.program, GL_LINK_STATUS, &status);
    return status;
}
} // namespace

TEST(ShaderSplit, SplitsAtTheMarkerDroppingTheCharacterBefore)
{
    // The text must be writable: the split ends the vertex part by overwriting the character
    // before the marker, so both results point into the same buffer.
    char text[] = "vertex\n//!!FS\nfragment";
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    ASSERT_TRUE(ShaderSplitSource(text, &vertex, &fragment));
    EXPECT_STREQ(vertex, "vertex");
    EXPECT_STREQ(fragment, "//!!FS\nfragment");

    // With the marker at the very start there is no separate vertex part, and both results are the
    // whole text.
    char first[] = "//!!FS whole";
    ASSERT_TRUE(ShaderSplitSource(first, &vertex, &fragment));
    EXPECT_STREQ(vertex, "//!!FS whole");
    EXPECT_STREQ(fragment, "//!!FS whole");

    char none[] = "void main() {}";
    // Without the marker the split fails.
    EXPECT_FALSE(ShaderSplitSource(none, &vertex, &fragment));
}

TEST_F(GLDrawTest, ProgramBindsAttributesAndSetsSamplersOnBind)
{
    ProgramPtr program = Build(kVertex, kFragment);
    EXPECT_TRUE(LinkStatus(*program));
    EXPECT_EQ(glGetAttribLocation(program->program, "va_color"), 1);
    // ShaderBind returns true when it changes the program in use and false when that program is
    // already current. Binding sets Tex0, Tex2 and Tex3 to the units their numbers name.
    EXPECT_TRUE(ShaderBind(program.get()));
    EXPECT_EQ(UsedProgram(), GLint(program->program));
    EXPECT_EQ(SamplerUnit(*program, "Tex0"), 0);
    EXPECT_EQ(SamplerUnit(*program, "Tex2"), 2);
    EXPECT_EQ(SamplerUnit(*program, "Tex3"), 3);
    EXPECT_FALSE(ShaderBind(program.get()));
    // Binding null clears both the GL program in use and the recorded current program.
    EXPECT_TRUE(ShaderBind(nullptr));
    EXPECT_EQ(UsedProgram(), 0);
    EXPECT_EQ(ShaderGetCurrent(), nullptr);
}

TEST_F(GLDrawTest, SettingAUniformKeepsTheCurrentProgramInUse)
{
    ProgramPtr current = Build(kVertex, kFragment);
    ProgramPtr other = Build(kVertex, kFragment);
    ShaderBind(current.get());
    // Setting uniforms on a program other than the current one must leave the current one in use
    // afterwards.
    ShaderSetUniformFloat(other.get(), "scale", 0.25f);
    ShaderSetUniformInt(other.get(), "Tex0", 3);
    EXPECT_EQ(UsedProgram(), GLint(current->program));
    GLfloat scale = 0;
    glGetUniformfv(other->program, glGetUniformLocation(other->program, "scale"), &scale);
    EXPECT_EQ(scale, 0.25f);
    EXPECT_EQ(SamplerUnit(*other, "Tex0"), 3);
    // An unknown uniform name and a null program are both tolerated without changing the program
    // in use.
    ShaderSetUniformFloat(current.get(), "no such uniform", 1.0f);
    ShaderSetUniformVec3(nullptr, "scale", &scale);
    EXPECT_EQ(UsedProgram(), GLint(current->program));
}

// The setters skip a value the uniform already holds; a link (which sets
// every uniform to 0) and a bind (which sets the samplers) must not leave
// them believing a stale value.
TEST_F(GLDrawTest, AValueSetAgainAfterALinkOrABindReachesTheProgram)
{
    ProgramPtr program = Build(kVertex, kFragment);
    ProgramPtr other = Build(kVertex, kFragment);
    const auto scale = [&]
    {
        GLfloat value = -1;
        glGetUniformfv(program->program, glGetUniformLocation(program->program, "scale"), &value);
        return value;
    };
    struct Step
    {
        const char* what;
        void (*before)(ShaderProgram* program, ShaderProgram* other);
    };
    // Each step runs between two identical sets of scale and Tex2. The second set is skipped, and
    // the check fails, only when the step changed the program's values without the setters
    // learning of it; "set twice" is the baseline that changes nothing.
    const Step steps[] = {{"set twice", [](ShaderProgram*, ShaderProgram*) {}},
                          {"relinked", [](ShaderProgram* p, ShaderProgram*)
                           { Set_ShaderProgram_FromStrings(p, kVertex, kFragment); }},
                          {"deleted and built again",
                           [](ShaderProgram* p, ShaderProgram*)
                           {
                               ShaderDeleteGL(p);
                               Set_ShaderProgram_FromStrings(p, kVertex, kFragment);
                           }},
                          {"bound after another", [](ShaderProgram* p, ShaderProgram* o)
                           {
                               ShaderBind(o);
                               ShaderBind(p);
                           }}};
    ShaderBind(program.get());
    for (const Step& step : steps)
    {
        ShaderSetUniformFloat(program.get(), "scale", 0.5f);
        ShaderSetUniformInt(program.get(), "Tex2", 5);
        step.before(program.get(), other.get());
        ShaderSetUniformFloat(program.get(), "scale", 0.5f);
        ShaderSetUniformInt(program.get(), "Tex2", 5);
        EXPECT_EQ(scale(), 0.5f) << step.what;
        EXPECT_EQ(SamplerUnit(*program, "Tex2"), 5) << step.what;
    }
}

TEST_F(GLDrawTest, RebuildingTheCurrentProgramKeepsItCurrentWithSamplersSet)
{
    ProgramPtr program = Build(kVertex, kFragment);
    ShaderBind(program.get());
    ShaderSetUniformInt(program.get(), "Tex2", 5);
    const GLuint before = program->program;
    // Rebuilding while bound makes a new GL program object. The record stays current, the new
    // object is put in use, and samplers return to their bind-time units, so Tex2 reads 2 rather
    // than the 5 set before.
    Set_ShaderProgram_FromStrings(program.get(), kVertex, kFragment);
    EXPECT_NE(program->program, before);
    EXPECT_EQ(ShaderGetCurrent(), program.get());
    EXPECT_EQ(UsedProgram(), GLint(program->program));
    EXPECT_EQ(SamplerUnit(*program, "Tex2"), 2);
}

TEST_F(GLDrawTest, CompileAndLinkFailuresAreReportedAndTheProgramStillMade)
{
    LogCapture log;
    // A vertex shader naming an undeclared variable fails to compile, and then the link fails too.
    // Both failures are logged under the record's name, yet a program object is still created.
    ProgramPtr program = Build("#version 120\nvoid main() { gl_Position = nonsense; }\n", kFragment);
    EXPECT_NE(program->program, 0u);
    EXPECT_TRUE(log.Contains("Failed to compile glsl shader 'test':"));
    EXPECT_TRUE(log.Contains("Failed to link glsl shader 'test':"));

    ProgramPtr missing(new ShaderProgram);
    // A missing fragment source makes the build return false without creating any program object.
    EXPECT_FALSE(Set_ShaderProgram_FromStrings(missing.get(), kVertex, nullptr));
    EXPECT_EQ(missing->program, 0u);
}

namespace
{
// Unlisted uniform slots are zero-initialised to null and skipped by the check below. vertexArrays
// and emulation choose which pass of the test loads the program; mix, copy and sample are loaded
// on both.
struct ShippedProgram
{
    const char* name;
    bool vertexArrays; // loaded on the path with vertex array objects
    bool emulation;    // loaded on the emulated path
    const char* uniforms[10];
};

// Every program the renderer loads, with the uniforms the frame sets on it.
const ShippedProgram kShippedPrograms[] = {
    {"hud", true, false, {"Tex0", "Tex1", "ReverseHorizontal", "ReverseVertical", "TextureOffset"}},
    {"hud_Non_VAO", false, true, {"Tex0", "Tex1", "ReverseHorizontal", "ReverseVertical", "TextureOffset"}},
    {"fx", true, false, {"Tex0"}},
    {"fx_Non_VAO", false, true, {"Tex0"}},
    {"basic",
     true,
     false,
     {"Tex0", "bones", "numjoints", "useLight", "l_direction", "l_diffuse", "l_ambient"}},
    {"basic16", true, false, {"Tex0", "bones", "numjoints", "alpha"}},
    {"basic16ActorFade",
     true,
     false,
     {"Tex0", "Tex1", "bones", "numjoints", "alpha", "l_diffuse", "l_ambient"}},
    {"basic_Non_VAOUniBone", false, true, {"Tex0", "bones", "numjoints", "alpha", "useLight", "l_direction"}},
    {"basicStatic_Non_VAO", false, true, {"Tex0", "useLight", "l_direction", "l_diffuse", "l_ambient"}},
    {"basic16_Non_VAO", false, true, {"Tex0", "bones", "numjoints", "alpha"}},
    {"ssao", true, false, {"Tex0", "Tex1"}},
    {"blurX", true, false, {"Tex0"}},
    {"blurY", true, false, {"Tex0"}},
    {"point", true, false, {"Tex0", "Tex1"}},
    {"directional", true, false, {"Tex0", "l_direction", "l_diffuse", "l_ambient"}},
    {"mix",
     true,
     true,
     {"Tex0", "Tex1", "Tex2", "Tex3", "aspect", "l_direction", "l_diffuse", "l_ambient", "l_point"}},
    {"copy", true, true, {"Tex0"}},
    {"sample", true, true, {"Tex0"}},
};
} // namespace

TEST_F(GLDrawTest, EveryShippedProgramCompilesAndLinksOnItsVertexPaths)
{
    const ShippedShaders shaders;
    for (const bool vertexArrays : {true, false})
    {
        // The path is switched before loading, so each program is loaded for the path it is listed
        // under.
        GLTestUseVertexArrays(vertexArrays);
        for (const ShippedProgram& shipped : kShippedPrograms)
        {
            if (!(vertexArrays ? shipped.vertexArrays : shipped.emulation))
                continue;
            // A fresh capture per program ties any log output to that program, and a clean build
            // must log nothing.
            LogCapture log;
            ProgramPtr program(shaders.Load(shipped.name));
            // A failed load stops the test, since the checks below dereference the program.
            ASSERT_TRUE(program) << shipped.name;
            EXPECT_TRUE(LinkStatus(*program)) << shipped.name;
            EXPECT_TRUE(log.Text().empty()) << shipped.name << ": " << log.Text();
            for (const char* uniform : shipped.uniforms)
            {
                if (uniform)
                {
                    // A location of -1 would mean a uniform the frame sets is missing or was
                    // dropped from the linked program.
                    EXPECT_GE(glGetUniformLocation(program->program, uniform), 0)
                        << shipped.name << " " << uniform;
                }
            }
            EXPECT_TRUE(ShaderBind(program.get()));
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << shipped.name;
        }
    }
}
